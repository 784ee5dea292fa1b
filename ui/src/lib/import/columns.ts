// Which product CSV headers the importer writes. The test only steers the
// display (the ignored-columns notice, faded preview headers) and tells a
// product file from a collections one: every column, known or not, goes to
// the planner.

export const IMPORT_META_COLUMNS = ['TYPE', 'ORDER', 'id', 'HASH', 'COMMAND'] as const;
export const PRODUCT_IMPORT_COLUMNS = [
  'title',
  'handle',
  'vendor',
  'productType',
  'status',
  'tags',
  'description',
  'category',
] as const;
export const VARIANT_IMPORT_COLUMNS = [
  'sku',
  'barcode',
  'taxable',
  'price',
  'compareAtPrice',
  'cost',
  'weight',
  'weightUnit',
  'inventoryTracked',
] as const;

const KNOWN = new Set<string>([
  ...IMPORT_META_COLUMNS,
  'variantsCount',
  ...PRODUCT_IMPORT_COLUMNS,
  ...VARIANT_IMPORT_COLUMNS,
]);
const OPTION = /^option[0-9](Name|Value)$/;
const RAW_OPTION = /^_option[0-9]_(name|value)$/;
const IMAGE = /^image[0-9]+(Src|Alt)$/;

export function isImageColumn(header: string): boolean {
  return IMAGE.test(header);
}

export function isKnownImportColumn(header: string): boolean {
  return (
    KNOWN.has(header) ||
    header.startsWith('metafields.') ||
    header.startsWith('variantMetafields.') ||
    OPTION.test(header) ||
    RAW_OPTION.test(header) ||
    isImageColumn(header)
  );
}

/** Known columns a collections CSV has as well (metafields aside): they tell no file's kind. */
const SHARED_WITH_COLLECTIONS = new Set<string>([...IMPORT_META_COLUMNS, 'title', 'handle']);

/** A column only a product CSV has: one the importer writes that a collections CSV has not. */
export function isProductOnlyColumn(header: string): boolean {
  return isKnownImportColumn(header) && !SHARED_WITH_COLLECTIONS.has(header) && !header.startsWith('metafields.');
}
