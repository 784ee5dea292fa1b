// Which screen a CSV belongs to, told by its columns: a file of another kind
// dropped on an import screen is named and sent where it is taken, instead of
// being planned as rows that all get skipped.

import type { RowCells } from '@/lib/csv/csvTable';
import { isProductOnlyColumn } from './columns';

export type CsvKind = 'products' | 'collections' | 'translations';

/** The screen that imports each kind, by its name in the navigation. */
const SCREEN: Record<CsvKind, string> = {
  products: 'Import',
  collections: 'Collections',
  translations: 'Translations',
};

const TRANSLATION_COLUMNS = ['Identification', 'Field', 'Translated content'];
const COLLECTION_ONLY = new Set([
  'descriptionHtml',
  'sortOrder',
  'rules',
  'products',
  'templateSuffix',
  'type',
  'seoTitle',
  'seoDescription',
  'imageSrc',
  'imageAlt',
]);

/**
 * The kind of an export of this application, or null when the columns do not
 * say. The row type of the meta columns decides first; otherwise the data
 * columns only one kind has.
 */
export function csvKind(headers: readonly string[], rows: RowCells): CsvKind | null {
  if (TRANSLATION_COLUMNS.every((c) => headers.includes(c))) return 'translations';
  const type = headers.indexOf('TYPE');
  if (type !== -1) {
    for (let r = 0; r < rows.length; r++) {
      const cell = rows.cell(r, type).trim();
      if (cell === 'COLLECTION') return 'collections';
      if (cell === 'PRODUCT' || cell === 'PRODUCT_VARIANT') return 'products';
    }
  }
  const collection = headers.filter((h) => COLLECTION_ONLY.has(h)).length;
  const product = headers.filter(isProductOnlyColumn).length;
  if (collection > product) return 'collections';
  if (product > collection) return 'products';
  return null;
}

/** The message for a file of another kind than the screen takes, or null when it is not recognised as one. */
export function otherKindMessage(screen: CsvKind, headers: readonly string[], rows: RowCells): string | null {
  const kind = csvKind(headers, rows);
  if (kind === null || kind === screen) return null;
  return `This is a ${kind} CSV, not a ${screen} one: import it on the ${SCREEN[kind]} screen.`;
}
