// Metafield and image columns, and the alias under which a metafield is selected. The download
// names the same aliases by the same rules, so both must change together.
import type { MetafieldDefinition } from '@/lib/models';
import { EMPTY, renderMetafield } from './render';
import { PRODUCT_METAFIELD_PREFIX, VARIANT_METAFIELD_PREFIX } from './productColumns';
import type { ExportColumn } from './types';

const isAsciiAlnum = (c: string) => /^[a-z0-9]$/.test(c);

/**
 * "mf_" + namespace + "_" + key, lower-cased, then every character (code point) other than a-z and
 * 0-9 replaced by "_". The lower-casing is the full Unicode mapping, as on the native side (so
 * "İ" becomes "i" plus a combining dot, and the Kelvin sign "k"); what is left outside a-z and 0-9
 * then turns into one "_" per code point, never per UTF-16 unit.
 */
export function metafieldAlias(namespace: string, key: string): string {
  return Array.from(`mf_${namespace}_${key}`.toLowerCase(), (c) => (isAsciiAlnum(c) ? c : '_')).join('');
}

/**
 * Aliases for the metafields of one node: the first distinct metafield of a base alias keeps it, the
 * n-th distinct one gets "_R" + n (the platform refuses one alias for two different metafields).
 * Asking again for the same metafield gives the alias it got the first time.
 */
export class MetafieldAliases {
  private byBase = new Map<string, [string, string][]>();

  aliasFor(namespace: string, key: string): string {
    const base = metafieldAlias(namespace, key);
    let seen = this.byBase.get(base);
    if (!seen) this.byBase.set(base, (seen = []));
    let index = seen.findIndex(([n, k]) => n === namespace && k === key);
    if (index < 0) index = seen.push([namespace, key]) - 1;
    return index === 0 ? base : `${base}_R${index + 1}`;
  }
}

/** The namespace and key of "<prefix><namespace>.<key>" (the key may hold dots), or null. */
export function splitMetafieldKey(key: string, prefix: string): { namespace: string; key: string } | null {
  if (!key.startsWith(prefix)) return null;
  const rest = key.slice(prefix.length);
  const dot = rest.indexOf('.');
  if (dot < 0) return null;
  return { namespace: rest.slice(0, dot), key: rest.slice(dot + 1) };
}

export function metafieldColumnType(type: string): string {
  if (type.startsWith('list.')) return 'list';
  if (type === 'number_integer') return 'integer';
  if (['number_decimal', 'rating', 'weight', 'volume', 'dimension'].includes(type)) return 'number';
  if (['boolean', 'date', 'date_time', 'json', 'url', 'money'].includes(type)) return type;
  return 'string';
}

function metafieldColumns(definitions: readonly MetafieldDefinition[], prefix: string, group: string): ExportColumn[] {
  return definitions.map((d) => {
    const key = `${prefix}${d.namespace}.${d.key}`;
    return {
      key,
      label: `${d.namespace} · ${d.name || d.key}`,
      group,
      type: metafieldColumnType(d.type),
      render: renderMetafield(key),
    };
  });
}

export const productMetafieldColumns = (definitions: readonly MetafieldDefinition[]) =>
  metafieldColumns(definitions, PRODUCT_METAFIELD_PREFIX, 'Metafields');

export const variantMetafieldColumns = (definitions: readonly MetafieldDefinition[]) =>
  metafieldColumns(definitions, VARIANT_METAFIELD_PREFIX, 'Variant Metafields');

export const MAX_IMAGE_SLOTS = 250;

/** image1Src, image1Alt, … imageKSrc, imageKAlt. */
export function imageColumns(slots: number): ExportColumn[] {
  const out: ExportColumn[] = [];
  for (let n = 1; n <= slots; n++) {
    out.push({ key: `image${n}Src`, label: `Image ${n} URL`, group: 'Images', type: 'string', render: () => EMPTY });
    out.push({ key: `image${n}Alt`, label: `Image ${n} Alt`, group: 'Images', type: 'string', render: () => EMPTY });
  }
  return out;
}
