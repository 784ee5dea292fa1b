import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import type { MetafieldDefinition } from '@/lib/models';
import { buildProductsBulkQuery } from './bulkQuery';
import {
  imageColumns,
  metafieldAlias,
  MetafieldAliases,
  productMetafieldColumns,
  variantMetafieldColumns,
} from './metafieldColumns';
import {
  DEFAULT_PRODUCT_COLUMNS,
  needsVariants,
  PRODUCT_COLUMNS,
  PRODUCT_SELECTIONS,
  VARIANT_SELECTIONS,
} from './productColumns';

interface FixtureCase {
  name: string;
  columns: string[];
  includeVariants: boolean;
  filter: string;
  query: string[];
  headers: string[];
}

const fixture = JSON.parse(
  readFileSync(new URL('../../../../tests/fixtures/export_columns/product_bulk_query.json', import.meta.url), 'utf8'),
) as {
  definitions: { product: Omit<MetafieldDefinition, 'id'>[]; variant: Omit<MetafieldDefinition, 'id'>[] };
  imageSlots: number;
  cases: FixtureCase[];
};

const withIds = (list: Omit<MetafieldDefinition, 'id'>[]) =>
  list.map((d, i) => ({ id: `gid://shopify/MetafieldDefinition/${i}`, ...d }));
const catalogue = [
  ...PRODUCT_COLUMNS,
  ...productMetafieldColumns(withIds(fixture.definitions.product)),
  ...variantMetafieldColumns(withIds(fixture.definitions.variant)),
  ...imageColumns(fixture.imageSlots),
];

describe('the shared column fixture', () => {
  it.each(fixture.cases)('$name', (c) => {
    const built = buildProductsBulkQuery(c.columns, catalogue, c.filter, c.includeVariants);
    expect(built.shopifyQuery).toBe(c.query.join('\n'));
    expect(built.columnNames).toEqual(c.headers);
    expect(built.includeVariants).toBe(c.includeVariants);
  });
});

describe('buildProductsBulkQuery', () => {
  const build = (columns: string[], variants = false, filter = '') =>
    buildProductsBulkQuery(columns, catalogue, filter, variants);

  it('writes the default columns with status:active exactly', () => {
    const built = build([...DEFAULT_PRODUCT_COLUMNS], false, 'status:active');
    expect(built.shopifyQuery).toBe(
      [
        '{',
        '  products(query: "status:active") {',
        '    edges {',
        '      node {',
        '        id',
        '        hasOnlyDefaultVariant',
        '        handle',
        '        title',
        '        vendor',
        '        productType',
        '        status',
        '        totalInventory',
        '        priceRangeV2 { minVariantPrice { amount currencyCode } }',
        '      }',
        '    }',
        '  }',
        '}',
      ].join('\n'),
    );
    expect(built.columnNames).toEqual([
      'handle',
      'title',
      'vendor',
      'productType',
      'status',
      'totalInventory',
      'price',
    ]);
  });

  it.each([
    ['handle first even when not chosen', [], false, ['handle']],
    [
      'the option headers follow handle with variants, the variant count after the chosen ones',
      ['title'],
      true,
      [
        'handle',
        'option1Name',
        'option1Value',
        'option2Name',
        'option2Value',
        'option3Name',
        'option3Value',
        'title',
        'variantsCount',
      ],
    ],
    ['id is never a header', ['id', 'title'], false, ['handle', 'title']],
    ['a variant-only column without variants has no source', ['sku', 'title'], false, ['handle', 'title']],
    ['a variant metafield without variants is left out', ['variantMetafields.custom.colour'], false, ['handle']],
    ['keys outside the catalogue are left out', ['metafields.custom.gone', 'image401Src', 'bogus'], false, ['handle']],
  ])('%s', (_, columns, variants, headers) => {
    expect(build(columns, variants).columnNames).toEqual(headers);
  });

  it('adds a shared selection line once', () => {
    const q = build(['price', 'currency', 'weight', 'weightUnit', 'option2Value'], true).shopifyQuery;
    const count = (line: string) => q.split('\n').filter((l) => l.trim() === line).length;
    expect(count('priceRangeV2 { minVariantPrice { amount currencyCode } }')).toBe(1);
    expect(count('inventoryItem { measurement { weight { value unit } } }')).toBe(1);
    expect(count('selectedOptions { name value }')).toBe(1);
  });

  it.each([
    ['', '  products {'],
    ['   ', '  products {'],
    [' title:x ', '  products(query: "title:x") {'],
    ['title:"a\\b"', '  products(query: "title:\\"a\\\\b\\"") {'],
    // A line break in a loaded filter stays inside the string.
    ['title:a\n") { id } x: shop { name', '  products(query: "title:a\\n\\") { id } x: shop { name") {'],
  ])('filter %j', (filter, line) => {
    expect(build([], false, filter).shopifyQuery.split('\n')[1]).toBe(line);
  });
});

describe('metafield aliases', () => {
  it.each([
    ['custom', 'color', 'mf_custom_color'],
    ['My-NS', 'Key 1.b', 'mf_my_ns_key_1_b'],
    ['custom', 'größe', 'mf_custom_gr__e'],
    ['ns', 'İD', 'mf_ns_i_d'],
    ['custom', '\u212aelvin', 'mf_custom_kelvin'],
    ['custom', '🌟x', 'mf_custom__x'],
    ['', '', 'mf__'],
    ['CUSTOM', 'ABC_9', 'mf_custom_abc_9'],
  ])('%s.%s -> %s', (ns, key, alias) => {
    expect(metafieldAlias(ns, key)).toBe(alias);
  });

  it('numbers coinciding aliases per node, and repeats keep theirs', () => {
    const a = new MetafieldAliases();
    expect([
      a.aliasFor('custom', 'a-b'),
      a.aliasFor('custom', 'a_b'),
      a.aliasFor('custom', 'a.b'),
      a.aliasFor('custom', 'a_b'),
      a.aliasFor('custom', 'a_b_r2'),
      a.aliasFor('Custom', 'A-B'),
    ]).toEqual([
      'mf_custom_a_b',
      'mf_custom_a_b_R2',
      'mf_custom_a_b_R3',
      'mf_custom_a_b_R2',
      'mf_custom_a_b_r2',
      'mf_custom_a_b_R4',
    ]);
  });
});

describe('column catalogue', () => {
  it('holds 31 fixed columns, 16 product and 17 variant selections', () => {
    expect(PRODUCT_COLUMNS).toHaveLength(31);
    expect(PRODUCT_SELECTIONS.size).toBe(16);
    expect(VARIANT_SELECTIONS.size).toBe(17);
  });

  it.each([
    [['title', 'price', 'compareAtPrice'], false],
    [['title', 'option3Value'], true],
    [['cost'], true],
    [['variantMetafields.custom.colour'], true],
    [['metafields.custom.season'], false],
  ])('needsVariants(%j) = %s', (keys, expected) => {
    expect(needsVariants(keys)).toBe(expected);
  });
});
