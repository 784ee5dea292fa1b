import { describe, expect, it } from 'vitest';
import type { ProductPreview, VariantPreview } from '@/lib/models';
import { hasMetaobjectReferences, labelMap, withLabels } from '@/lib/exportColumns/previewLabels';
import { clampSlots, effectiveColumns, estimateMb, previewRows, sampleSize, typeTag } from './exportRules';

describe('export screen rules', () => {
  it.each([
    ['10', 10],
    ['abc', 10],
    ['', 10],
    ['0', 1],
    ['-4', 1],
    ['500', 50],
    ['12abc', 12],
    ['  +7', 7],
    ['3.9', 3],
  ])('sample size %j -> %d', (text, n) => {
    expect(sampleSize(text)).toBe(n);
  });

  it.each([
    ['10,000', '4.6'],
    ['1,234,567', '567.9'],
    ['0', '0.1'],
    ['unknown', '0.1'],
    [null, '0.1'],
    ['150', '0.1'],
    ['250', '0.1'],
    ['300', '0.1'],
  ])('estimate for %j is %s MB', (count, mb) => {
    expect(estimateMb(count)).toBe(mb);
  });

  it.each([
    ['3', 3],
    ['', 0],
    ['x', 0],
    ['-2', 0],
    ['999', 250],
    [12.7, 12],
  ])('image slots %j -> %d', (typed, n) => {
    expect(clampSlots(typed)).toBe(n);
  });

  it('puts the image columns after the selection, each key once', () => {
    expect(effectiveColumns(['title', 'image1Src'], ['image1Src', 'image1Alt', 'image2Src', 'image2Alt'])).toEqual([
      'title',
      'image1Src',
      'image1Alt',
      'image2Src',
      'image2Alt',
    ]);
  });

  it.each([
    ['integer', 'int'],
    ['number', 'num'],
    ['boolean', 'bool'],
    ['date_time', 'datetime'],
    ['money', 'money'],
    ['string', 'string'],
  ])('type tag %s -> %s', (type, tag) => {
    expect(typeTag(type)).toBe(tag);
  });
});

describe('preview rows', () => {
  const variant = (id: string | null, sku: string, over: Partial<VariantPreview> = {}): VariantPreview => ({
    id,
    title: `variant ${sku}`,
    sku,
    barcode: null,
    price: '9.00',
    compareAtPrice: null,
    inventoryQuantity: 1,
    position: 1,
    taxable: true,
    option1Name: 'Size',
    option1Value: sku,
    option2Name: null,
    option2Value: null,
    option3Name: null,
    option3Value: null,
    metafields: { 'custom.colour': 'red' },
    ...over,
  });
  const product = (id: string, variants: VariantPreview[]): ProductPreview => ({
    id,
    title: 'Shirt',
    handle: 'shirt',
    vendor: 'Acme',
    productType: null,
    status: 'ACTIVE',
    totalInventory: 3,
    imageUrl: 'https://cdn.example/shirt.png',
    imageAlt: null,
    price: '10.00',
    currency: 'EUR',
    description: null,
    tags: [],
    category: null,
    publishedAt: null,
    createdAt: null,
    updatedAt: null,
    compareAtPrice: null,
    weight: null,
    weightUnit: null,
    variantsCount: variants.length,
    metafields: { 'custom.season': 'summer' },
    variants,
  });

  it('without variants: one flattened row per product', () => {
    const rows = previewRows([product('p1', [variant('v1', 'A'), variant('v2', 'B')])], false);
    expect(rows).toHaveLength(1);
    expect(rows[0]).toMatchObject({ id: 'p1', price: '10.00', __parentId: '', 'metafields.custom.season': 'summer' });
    expect(rows[0]).not.toHaveProperty('variants');
    expect(rows[0]).not.toHaveProperty('metafields');
  });

  it('a product with one variant is one product row with that variant values', () => {
    const rows = previewRows([product('p1', [variant('v1', 'A', { price: '7.50' })])], true);
    expect(rows).toHaveLength(1);
    expect(rows[0]).toMatchObject({
      id: 'p1',
      title: 'Shirt',
      sku: 'A',
      price: '7.50',
      __parentId: '',
      'metafields.custom.season': 'summer',
      'variantMetafields.custom.colour': 'red',
    });
  });

  it('a product with three variants is a product row and three variant rows', () => {
    const rows = previewRows([product('p1', [variant('v1', 'A'), variant(null, 'B'), variant('v3', 'C')])], true);
    expect(rows.map((r) => [r.id, r.__parentId, r.sku ?? null, r.title])).toEqual([
      ['p1', '', null, 'Shirt'],
      ['v1', 'p1', 'A', 'Shirt'],
      ['p1', 'p1', 'B', 'Shirt'],
      ['v3', 'p1', 'C', 'Shirt'],
    ]);
    for (const r of rows.slice(1)) {
      expect(r).not.toHaveProperty('metafields.custom.season');
      expect(r.imageUrl).toBe('https://cdn.example/shirt.png');
      expect(r['variantMetafields.custom.colour']).toBe('red');
    }
    expect(rows[0]!['metafields.custom.season']).toBe('summer');
  });

  it('a product without variants stays one row', () => {
    expect(previewRows([product('p1', [])], true)).toEqual([expect.objectContaining({ id: 'p1', __parentId: '' })]);
  });
});

describe('metaobject references in the preview', () => {
  const labels = labelMap([
    { gid: 'gid://shopify/Metaobject/1', displayName: 'Red', handle: 'red' },
    { gid: 'gid://shopify/Metaobject/2', displayName: '', handle: 'navy' },
    { gid: 'gid://shopify/Metaobject/3', displayName: '' },
  ]);
  it.each<[string, unknown, unknown]>([
    ['one reference reads as its display name', 'gid://shopify/Metaobject/1', 'Red'],
    ['without a display name, its handle', 'gid://shopify/Metaobject/2', 'navy'],
    ['without either, the id stays', 'gid://shopify/Metaobject/3', 'gid://shopify/Metaobject/3'],
    [
      'a list has each reference replaced',
      ['gid://shopify/Metaobject/1', 'gid://shopify/Metaobject/9', 'x'],
      ['Red', 'gid://shopify/Metaobject/9', 'x'],
    ],
    ['other text stays', 'summer', 'summer'],
    ['a product reference stays', 'gid://shopify/Product/1', 'gid://shopify/Product/1'],
  ])('%s', (_what, value, shown) => {
    const row = withLabels(
      [
        {
          'metafields.custom.colour': value,
          'variantMetafields.custom.colour': value,
          title: 'gid://shopify/Metaobject/1',
        },
      ],
      labels,
    )[0]!;
    expect(row['metafields.custom.colour']).toEqual(shown);
    expect(row['variantMetafields.custom.colour']).toEqual(shown);
    // Only metafield cells are read as references.
    expect(row.title).toBe('gid://shopify/Metaobject/1');
  });

  it('asks for labels only when a metafield cell holds a reference', () => {
    expect(hasMetaobjectReferences([{ 'metafields.a.b': 'summer', title: 'gid://shopify/Metaobject/1' }])).toBe(false);
    expect(hasMetaobjectReferences([{ 'variantMetafields.a.b': ['x', ' gid://shopify/Metaobject/1'] }])).toBe(true);
  });
});
