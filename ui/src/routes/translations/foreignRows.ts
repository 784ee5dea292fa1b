// A translations file names the locale and resource type of each row, but the import always writes
// into the locale and type chosen on the screen. Rows that say otherwise are counted before
// anything starts, so a file made for one locale cannot silently overwrite another.
import type { ParsedCsv } from '@/lib/csv/parseCsvText';

export interface ForeignRows {
  /** Rows whose Locale or Type cell names something other than the choice. */
  count: number;
  /** The differing values, each once, in file order. */
  locales: string[];
  types: string[];
}

function columnIndex(headers: readonly string[], name: string): number {
  return headers.findIndex((h) => h.trim() === name);
}

/**
 * Counts the rows that belong to another locale or resource type. An empty cell or an absent
 * column says nothing about the row and is not counted; locale codes and type names compare without case.
 */
export function foreignRows(
  csv: Pick<ParsedCsv, 'headers' | 'rows'>,
  targetLocale: string,
  resourceType: string,
): ForeignRows {
  const localeAt = columnIndex(csv.headers, 'Locale');
  const typeAt = columnIndex(csv.headers, 'Type');
  const result: ForeignRows = { count: 0, locales: [], types: [] };
  const target = targetLocale.toLowerCase();
  for (const row of csv.rows) {
    const locale = localeAt >= 0 ? (row[localeAt] ?? '').trim() : '';
    const type = typeAt >= 0 ? (row[typeAt] ?? '').trim() : '';
    const otherLocale = locale !== '' && locale.toLowerCase() !== target;
    const otherType = type !== '' && type.toUpperCase() !== resourceType.toUpperCase();
    if (otherLocale && !result.locales.includes(locale)) result.locales.push(locale);
    if (otherType && !result.types.includes(type)) result.types.push(type);
    if (otherLocale || otherType) result.count++;
  }
  return result;
}

export function foreignRowsMessage(foreign: ForeignRows, targetLocale: string, typeLabel: string): string {
  const named = [
    foreign.locales.length > 0 ? `Locale ${foreign.locales.join(', ')}` : '',
    foreign.types.length > 0 ? `Type ${foreign.types.join(', ')}` : '',
  ].filter((s) => s !== '');
  return (
    `${foreign.count} row(s) of this file are for another locale or resource type (${named.join('; ')}) ` +
    `than the chosen ${targetLocale} · ${typeLabel}. Choose the file's target locale and resource type, ` +
    'or remove those rows, before importing.'
  );
}
