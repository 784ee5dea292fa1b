// Scripted answers of the export commands for the browser tests: definitions, preview products,
// the image probe and the export starts, recorded on the backend.
import { bulkOp } from './backend.mjs';

export const productDefinitions = [
  {
    id: 'gid://shopify/MetafieldDefinition/1',
    namespace: 'custom',
    key: 'season',
    name: 'Season',
    type: 'single_line_text_field',
  },
  {
    id: 'gid://shopify/MetafieldDefinition/2',
    namespace: 'my_specs',
    key: 'waterproof',
    name: 'Waterproof',
    type: 'boolean',
  },
];
export const variantDefinitions = [
  {
    id: 'gid://shopify/MetafieldDefinition/3',
    namespace: 'custom',
    key: 'colour',
    name: 'Colour',
    type: 'single_line_text_field',
  },
];
export const collectionDefinitions = [
  {
    id: 'gid://shopify/MetafieldDefinition/4',
    namespace: 'custom',
    key: 'banner',
    name: 'Banner',
    type: 'single_line_text_field',
  },
  {
    id: 'gid://shopify/MetafieldDefinition/5',
    namespace: 'seo',
    key: 'teaser',
    name: 'Teaser',
    type: 'multi_line_text_field',
  },
];

function variant(id, sku, size, price) {
  return {
    id: `gid://shopify/ProductVariant/${id}`,
    title: size,
    sku,
    barcode: null,
    price,
    compareAtPrice: null,
    inventoryQuantity: 4,
    position: 1,
    taxable: true,
    option1Name: 'Size',
    option1Value: size,
    option2Name: null,
    option2Value: null,
    option3Name: null,
    option3Value: null,
    metafields: { 'custom.colour': 'navy' },
  };
}

export function previewProduct(n, { title = `Product ${n}`, status = 'ACTIVE', variants = 1 } = {}) {
  return {
    id: `gid://shopify/Product/${n}`,
    title,
    handle: `product-${n}`,
    vendor: 'Acme',
    productType: 'Shirts',
    status,
    totalInventory: 12 * n,
    imageUrl: null,
    imageAlt: null,
    price: '19.90',
    currency: 'EUR',
    description: '<b>not markup</b> plain text',
    tags: ['summer', 'sale'],
    category: null,
    publishedAt: '2026-01-02T10:00:00Z',
    createdAt: '2025-12-01T10:00:00Z',
    updatedAt: '2026-02-01T10:00:00Z',
    compareAtPrice: null,
    weight: null,
    weightUnit: null,
    variantsCount: variants,
    metafields: { 'custom.season': 'summer' },
    variants: Array.from({ length: variants }, (_, i) =>
      variant(n * 10 + i, `SKU-${n}-${i + 1}`, ['S', 'M', 'L', 'XL'][i % 4], `${19 + i}.90`),
    ),
  };
}

/** Wires the export commands into a FakeBackend; the starts add a job to the shop. */
export function withExportCommands(
  b,
  { products = [previewProduct(1), previewProduct(2, { status: 'DRAFT', variants: 3 })] } = {},
) {
  const shop = (args) => b.shopFor(args);
  b.override('get_product_metafield_definitions', (a) => (shop(a), productDefinitions));
  b.override('get_variant_metafield_definitions', (a) => (shop(a), variantDefinitions));
  b.override('get_collection_metafield_definitions', (a) => (shop(a), collectionDefinitions));
  b.override('search_products', (a) => (shop(a), products.slice(0, a.first)));
  b.override('probe_max_image_count', (a) => (shop(a), 3));
  const start = (kind) => (a) => {
    const s = shop(a);
    const op = bulkOp(b.nextOp++, { type: 'Export', status: 'Created', count: '—', meta: { kind } });
    s.ops.unshift(op);
    return op;
  };
  b.override('start_bulk_export', start('products_export'));
  b.override('start_bulk_collection_export', start('collections_export'));
  return b;
}
