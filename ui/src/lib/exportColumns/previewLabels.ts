// The preview writes a metaobject reference as the download writes it into
// the CSV: by its label (the display name, else the handle), in a metafield
// cell that holds one reference or a list of them. Ids without a label stay.
import type { MetaobjectLabelRow } from '@/lib/models';
import type { PreviewRow } from './types';

const METAOBJECT_PREFIX = 'gid://shopify/Metaobject/';

export type LabelMap = ReadonlyMap<string, string>;

export function labelMap(rows: readonly MetaobjectLabelRow[]): LabelMap {
  const map = new Map<string, string>();
  for (const r of rows) {
    const label = r.displayName !== '' ? r.displayName : r.handle;
    if (label) map.set(r.gid, label);
  }
  return map;
}

const isMetafieldKey = (key: string) => key.startsWith('metafields.') || key.startsWith('variantMetafields.');
const isReference = (v: unknown): v is string => typeof v === 'string' && v.trim().startsWith(METAOBJECT_PREFIX);

/** True when a metafield cell of the rows holds a metaobject reference: only then are labels needed. */
export function hasMetaobjectReferences(rows: readonly PreviewRow[]): boolean {
  return rows.some((row) =>
    Object.entries(row).some(
      ([k, v]) => isMetafieldKey(k) && (isReference(v) || (Array.isArray(v) && v.some(isReference))),
    ),
  );
}

function labelled(value: unknown, labels: LabelMap): unknown {
  if (isReference(value)) return labels.get(value.trim()) ?? value;
  if (Array.isArray(value) && value.some(isReference))
    return (value as unknown[]).map((v) => (isReference(v) ? (labels.get(v.trim()) ?? v) : v));
  return value;
}

/** The rows with every metaobject reference of their metafield cells read as its label. */
export function withLabels(rows: readonly PreviewRow[], labels: LabelMap): PreviewRow[] {
  if (labels.size === 0) return [...rows];
  return rows.map((row) => {
    const out: PreviewRow = { ...row };
    for (const [k, v] of Object.entries(row)) if (isMetafieldKey(k)) out[k] = labelled(v, labels);
    return out;
  });
}
