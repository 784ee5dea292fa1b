// The product export screen's rules, apart from its look.
import { MAX_IMAGE_SLOTS } from '@/lib/exportColumns/metafieldColumns';
import type { PreviewRow } from '@/lib/exportColumns/types';
import type { ProductPreview, VariantPreview } from '@/lib/models';

/** The dry-run sample: the integer the text starts with (10 when none), 1 to 50. */
export function sampleSize(text: string): number {
  const n = Number.parseInt(text, 10);
  return Number.isNaN(n) ? 10 : Math.min(50, Math.max(1, n));
}

/** A typed image slot count, 0 to 250 (0 for anything that is not a number). */
export function clampSlots(value: unknown): number {
  const n = Math.trunc(Number(value));
  return Number.isFinite(n) ? Math.min(MAX_IMAGE_SLOTS, Math.max(0, n)) : 0;
}

/** The CSV size estimate in MB, one decimal, from the store's product count text. */
export function estimateMb(products: string | null | undefined): string {
  const n = Number.parseInt(String(products ?? '').replaceAll(',', ''), 10);
  return Math.max(0.1, ((Number.isNaN(n) ? 0 : n) * 0.46) / 1000).toFixed(1);
}

/** The selected keys followed by the image column keys, each key once. */
export function effectiveColumns(selected: readonly string[], imageKeys: readonly string[]): string[] {
  return [...new Set([...selected, ...imageKeys])];
}

/** The preview header's type tag. */
export function typeTag(type: string): string {
  return { integer: 'int', number: 'num', boolean: 'bool', date_time: 'datetime' }[type] ?? type;
}

function flatten(product: ProductPreview): PreviewRow {
  const { metafields, variants: _variants, ...fields } = product;
  const row: PreviewRow = { ...fields };
  for (const [name, value] of Object.entries(metafields ?? {})) row[`metafields.${name}`] = value;
  return row;
}

function merge(base: PreviewRow, variant: VariantPreview): PreviewRow {
  const { title: _title, metafields, ...fields } = variant;
  const row: PreviewRow = { ...base, ...fields };
  for (const [name, value] of Object.entries(metafields ?? {})) row[`variantMetafields.${name}`] = value;
  return row;
}

const withoutProductMetafields = (row: PreviewRow): PreviewRow =>
  Object.fromEntries(Object.entries(row).filter(([k]) => !k.startsWith('metafields.')));

/**
 * One row per product; with variants, a product of one variant is one row holding that variant's
 * values, and a product of several is its own row followed by one row per variant (which carry the
 * product's fields and picture, not its metafields).
 */
export function previewRows(products: readonly ProductPreview[], includeVariants: boolean): PreviewRow[] {
  const rows: PreviewRow[] = [];
  for (const product of products) {
    const flat = flatten(product);
    const variants = includeVariants ? (product.variants ?? []) : [];
    if (variants.length <= 1) {
      const row = variants[0] ? { ...merge(flat, variants[0]), id: product.id } : flat;
      rows.push({ ...row, __parentId: '' });
      continue;
    }
    rows.push({ ...flat, __parentId: '' });
    const base = withoutProductMetafields(flat);
    for (const v of variants) rows.push({ ...merge(base, v), id: v.id ?? product.id, __parentId: product.id ?? '' });
  }
  return rows;
}
