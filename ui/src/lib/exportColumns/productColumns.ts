// The product export's fixed columns and the query lines each needs. The download rebuilds every
// header's key path with its own column table, so the lines here select exactly the fields that
// table reads (the shared column fixture holds both sides to that).
import { renderDate, renderDescription, renderMoney, renderTags, renderText, renderWeight } from './render';
import type { ExportColumn } from './types';

const PRICE = 'priceRangeV2 { minVariantPrice { amount currencyCode } }';
const COMPARE_AT = 'compareAtPriceRange { minVariantCompareAtPrice { amount currencyCode } }';
const WEIGHT = 'inventoryItem { measurement { weight { value unit } } }';
const OPTIONS = 'selectedOptions { name value }';

interface Row {
  key: string;
  label: string;
  group: string;
  type: string;
  right?: boolean;
  product?: string;
  variant?: string;
  render?: ExportColumn['render'];
}

const ROWS: Row[] = [
  { key: 'title', label: 'Title', group: 'Core', type: 'string', product: 'title' },
  { key: 'handle', label: 'Handle', group: 'Core', type: 'string', product: 'handle' },
  { key: 'vendor', label: 'Vendor', group: 'Core', type: 'string', product: 'vendor' },
  { key: 'productType', label: 'Product type', group: 'Core', type: 'string', product: 'productType' },
  { key: 'status', label: 'Status', group: 'Core', type: 'enum', product: 'status' },
  { key: 'category', label: 'Category', group: 'Core', type: 'string', product: 'category { fullName }' },
  {
    key: 'totalInventory',
    label: 'Total inventory',
    group: 'Inventory',
    type: 'integer',
    right: true,
    product: 'totalInventory',
  },
  {
    key: 'variantsCount',
    label: 'Variants',
    group: 'Inventory',
    type: 'integer',
    right: true,
    product: 'variantsCount { count }',
  },
  {
    key: 'price',
    label: 'Price',
    group: 'Pricing',
    type: 'money',
    right: true,
    product: PRICE,
    variant: 'price',
    render: renderMoney('price'),
  },
  { key: 'currency', label: 'Currency', group: 'Pricing', type: 'string', product: PRICE },
  {
    key: 'compareAtPrice',
    label: 'Compare-at price',
    group: 'Pricing',
    type: 'money',
    right: true,
    product: COMPARE_AT,
    variant: 'compareAtPrice',
    render: renderMoney('compareAtPrice'),
  },
  {
    key: 'createdAt',
    label: 'Created at',
    group: 'Dates',
    type: 'date_time',
    product: 'createdAt',
    render: renderDate('createdAt'),
  },
  {
    key: 'updatedAt',
    label: 'Updated at',
    group: 'Dates',
    type: 'date_time',
    product: 'updatedAt',
    render: renderDate('updatedAt'),
  },
  {
    key: 'publishedAt',
    label: 'Published at',
    group: 'Dates',
    type: 'date_time',
    product: 'publishedAt',
    render: renderDate('publishedAt'),
  },
  {
    key: 'description',
    label: 'Description',
    group: 'Content',
    type: 'string',
    product: 'descriptionHtml',
    render: renderDescription,
  },
  { key: 'tags', label: 'Tags', group: 'Content', type: 'list', product: 'tags', render: renderTags },
  {
    key: 'weight',
    label: 'Weight',
    group: 'Variant',
    type: 'number',
    right: true,
    variant: WEIGHT,
    render: renderWeight,
  },
  { key: 'weightUnit', label: 'Weight unit', group: 'Variant', type: 'string', variant: WEIGHT },
  {
    key: 'inventoryTracked',
    label: 'Inventory tracked',
    group: 'Variant',
    type: 'number',
    right: true,
    variant: 'inventoryItem { tracked }',
  },
  { key: 'sku', label: 'SKU', group: 'Variant', type: 'string', variant: 'sku' },
  { key: 'barcode', label: 'Barcode', group: 'Variant', type: 'string', variant: 'barcode' },
  {
    key: 'cost',
    label: 'Cost',
    group: 'Variant',
    type: 'money',
    right: true,
    variant: 'inventoryItem { unitCost { amount } }',
  },
  {
    key: 'inventoryQuantity',
    label: 'Inventory',
    group: 'Variant',
    type: 'integer',
    right: true,
    variant: 'inventoryQuantity',
  },
  { key: 'position', label: 'Position', group: 'Variant', type: 'integer', right: true, variant: 'position' },
  { key: 'taxable', label: 'Taxable', group: 'Variant', type: 'boolean', variant: 'taxable' },
  { key: 'option1Name', label: 'Option 1 name', group: 'Variant', type: 'string', variant: OPTIONS },
  { key: 'option1Value', label: 'Option 1 value', group: 'Variant', type: 'string', variant: OPTIONS },
  { key: 'option2Name', label: 'Option 2 name', group: 'Variant', type: 'string', variant: OPTIONS },
  { key: 'option2Value', label: 'Option 2 value', group: 'Variant', type: 'string', variant: OPTIONS },
  { key: 'option3Name', label: 'Option 3 name', group: 'Variant', type: 'string', variant: OPTIONS },
  { key: 'option3Value', label: 'Option 3 value', group: 'Variant', type: 'string', variant: OPTIONS },
];

export const PRODUCT_COLUMNS: ExportColumn[] = ROWS.map((r) => ({
  key: r.key,
  label: r.label,
  group: r.group,
  type: r.type,
  ...(r.right ? { align: 'right' as const } : {}),
  render: r.render ?? renderText(r.key),
}));

/** Column key -> the line it adds to the product node. */
export const PRODUCT_SELECTIONS: ReadonlyMap<string, string> = new Map(
  ROWS.flatMap((r) => (r.product ? [[r.key, r.product] as const] : [])),
);

/** Column key -> the line it adds to the variant node (only when variants are included). */
export const VARIANT_SELECTIONS: ReadonlyMap<string, string> = new Map(
  ROWS.flatMap((r) => (r.variant ? [[r.key, r.variant] as const] : [])),
);

export const VARIANT_ONLY_COLUMNS: ReadonlySet<string> = new Set([
  'sku',
  'barcode',
  'inventoryQuantity',
  'position',
  'taxable',
  'cost',
  'weight',
  'weightUnit',
  'inventoryTracked',
  'option1Name',
  'option1Value',
  'option2Name',
  'option2Value',
  'option3Name',
  'option3Value',
]);

export const VARIANT_METAFIELD_PREFIX = 'variantMetafields.';
export const PRODUCT_METAFIELD_PREFIX = 'metafields.';

/** True when a chosen column only has values on variant rows. */
export function needsVariants(keys: readonly string[]): boolean {
  return keys.some((k) => VARIANT_ONLY_COLUMNS.has(k) || k.startsWith(VARIANT_METAFIELD_PREFIX));
}

export const DEFAULT_PRODUCT_COLUMNS: readonly string[] = [
  'title',
  'handle',
  'vendor',
  'productType',
  'status',
  'totalInventory',
  'price',
];
