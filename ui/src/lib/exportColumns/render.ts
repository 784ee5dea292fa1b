// Preview cell texts. The empty value of every column reads "—".
import { valueText } from '@/lib/format';
import type { PreviewRow } from './types';

export const EMPTY = '—';

const absent = (v: unknown) => v === undefined || v === null || v === '';

export const renderText = (key: string) => (row: PreviewRow) => (absent(row[key]) ? EMPTY : valueText(row[key]));

/** Money as the default locale writes it in the row's currency. */
export function formatMoney(value: unknown, currency: unknown): string {
  if (absent(value)) return EMPTY;
  const n = Number(value);
  if (typeof value === 'boolean' || !Number.isFinite(n)) return valueText(value);
  if (absent(currency)) return n.toFixed(2);
  try {
    return new Intl.NumberFormat(undefined, { style: 'currency', currency: valueText(currency) }).format(n);
  } catch {
    return `${n.toFixed(2)} ${valueText(currency)}`;
  }
}

export const renderMoney = (key: string) => (row: PreviewRow) => formatMoney(row[key], row.currency);

export const renderDate = (key: string) => (row: PreviewRow) => {
  const v = row[key];
  if (absent(v)) return EMPTY;
  const d = new Date(valueText(v));
  if (Number.isNaN(d.getTime())) return valueText(v);
  return d.toLocaleDateString(undefined, { year: 'numeric', month: 'short', day: 'numeric' });
};

export function renderDescription(row: PreviewRow): string {
  const v = row.description;
  if (absent(v)) return EMPTY;
  const chars = Array.from(valueText(v));
  return chars.length > 80 ? `${chars.slice(0, 80).join('')}…` : chars.join('');
}

export function renderTags(row: PreviewRow): string {
  const v = row.tags;
  return Array.isArray(v) && v.length > 0 ? v.join(', ') : EMPTY;
}

const UNIT_ABBREVIATIONS: Record<string, string> = { kilograms: 'kg', grams: 'g', pounds: 'lb', ounces: 'oz' };

export function renderWeight(row: PreviewRow): string {
  if (absent(row.weight)) return EMPTY;
  const unit = absent(row.weightUnit) ? '' : valueText(row.weightUnit);
  const abbreviation = UNIT_ABBREVIATIONS[unit.toLowerCase()] ?? unit;
  return `${valueText(row.weight)} ${abbreviation}`.trim();
}

/** A metafield value: lists joined, objects as compact JSON. */
export const renderMetafield = (key: string) => (row: PreviewRow) => {
  const v = row[key];
  if (absent(v)) return EMPTY;
  if (Array.isArray(v)) return (v as unknown[]).map(valueText).join(', ');
  if (typeof v === 'object') {
    try {
      return JSON.stringify(v);
    } catch {
      return EMPTY;
    }
  }
  return valueText(v);
};
