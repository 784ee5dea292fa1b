// The products bulk query and its header list. Only the headers travel with the job; the download
// rebuilds where each header's value sits from them, so the lines selected here and the download's
// column table must agree (the shared column fixture checks both sides).
import { MAX_IMAGE_SLOTS, MetafieldAliases, splitMetafieldKey } from './metafieldColumns';
import {
  PRODUCT_METAFIELD_PREFIX,
  PRODUCT_SELECTIONS,
  VARIANT_METAFIELD_PREFIX,
  VARIANT_SELECTIONS,
} from './productColumns';
import type { ExportColumn } from './types';

export interface ProductsBulkQuery {
  shopifyQuery: string;
  columnNames: string[];
  includeVariants: boolean;
}

const OPTION_KEYS = ['option1Name', 'option1Value', 'option2Name', 'option2Value', 'option3Name', 'option3Value'];
const IMAGE_KEY = /^image(\d+)(Src|Alt)$/;

/** Text as a GraphQL string literal: quotes, backslashes and control characters escaped. */
export function graphqlString(text: string): string {
  return JSON.stringify(text);
}

function metafieldLine(alias: string, namespace: string, key: string): string {
  return `${alias}: metafield(namespace: ${graphqlString(namespace)}, key: ${graphqlString(key)}) { value type }`;
}

/**
 * The query text and headers for the chosen columns. "handle" always comes first (and, with
 * variants, the six option columns after it); keys not in the catalogue, and variant metafields
 * without variants, are left out.
 */
export function buildProductsBulkQuery(
  columns: readonly string[],
  catalogue: readonly ExportColumn[],
  filterText: string,
  includeVariants: boolean,
): ProductsBulkQuery {
  const known = new Set(catalogue.map((c) => c.key));
  const product = new Set(['id', 'hasOnlyDefaultVariant']);
  const variant = new Set(['id']);
  const productAliases = new MetafieldAliases();
  const variantAliases = new MetafieldAliases();
  const seen = new Set(['id']);
  const headers: string[] = [];
  let images = 0;

  const order = [...new Set(['handle', ...(includeVariants ? OPTION_KEYS : []), ...columns])];
  for (const key of order) {
    if (seen.has(key) || !known.has(key)) continue;
    const image = IMAGE_KEY.exec(key);
    if (image && Number(image[1]) > 0) {
      images = Math.max(images, Number(image[1]));
      headers.push(key);
      seen.add(key);
      continue;
    }
    const variantMf = splitMetafieldKey(key, VARIANT_METAFIELD_PREFIX);
    const productMf = variantMf ? null : splitMetafieldKey(key, PRODUCT_METAFIELD_PREFIX);
    const mf = variantMf ?? productMf;
    if (mf) {
      // The download leaves out a metafield header that does not name both parts; so does the query.
      seen.add(key);
      if (!mf.namespace || !mf.key || (variantMf && !includeVariants)) continue;
      const aliases = variantMf ? variantAliases : productAliases;
      (variantMf ? variant : product).add(metafieldLine(aliases.aliasFor(mf.namespace, mf.key), mf.namespace, mf.key));
      headers.push(key);
      continue;
    }
    const variantLine = includeVariants ? VARIANT_SELECTIONS.get(key) : undefined;
    const productLine = PRODUCT_SELECTIONS.get(key);
    if (variantLine) variant.add(variantLine);
    if (productLine) product.add(productLine);
    if (variantLine || productLine) {
      headers.push(key);
      seen.add(key);
    }
  }

  // An import replaces a product's variant list only when the file shows how many variants the
  // product had, so an export with variants always records the count (after the chosen columns).
  if (includeVariants && !seen.has('variantsCount')) {
    product.add('variantsCount { count }');
    headers.push('variantsCount');
  }

  if (images > 0) {
    product.add(
      `media(query: "media_type:IMAGE", sortKey: POSITION, first: ${Math.min(MAX_IMAGE_SLOTS, images)}) ` +
        '{ edges { node { __typename ... on MediaImage { image { url altText } } } } }',
    );
  }

  const filter = filterText.trim();
  const pad = (n: number) => ' '.repeat(n);
  const lines = [
    '{',
    `  products${filter ? `(query: ${graphqlString(filter)})` : ''} {`,
    '    edges {',
    '      node {',
  ];
  for (const line of product) lines.push(pad(8) + line);
  if (includeVariants) {
    lines.push(`${pad(8)}variants {`, `${pad(10)}edges {`, `${pad(12)}node {`);
    [...variant].forEach((line, i) => lines.push(pad(i === 0 ? 14 : 12) + line));
    lines.push(`${pad(12)}}`, `${pad(10)}}`, `${pad(8)}}`);
  }
  lines.push('      }', '    }', '  }', '}');
  return { shopifyQuery: lines.join('\n'), columnNames: headers, includeVariants };
}
