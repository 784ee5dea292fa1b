// The export screen's column catalogue: the fixed product columns, the store's metafield columns
// and the chosen number of image columns, with the filter fields the definitions bring.
import { useMemo } from 'react';
import { imageColumns, productMetafieldColumns, variantMetafieldColumns } from '@/lib/exportColumns/metafieldColumns';
import { PRODUCT_COLUMNS } from '@/lib/exportColumns/productColumns';
import { buildFilterFields } from '@/lib/filter/fields';
import { useProductMetafieldDefinitions, useVariantMetafieldDefinitions } from '@/lib/lookups/metafieldDefinitions';
import type { MetafieldDefinition } from '@/lib/models';
import type { StoreRef } from '@/lib/queries';

const NO_DEFINITIONS: MetafieldDefinition[] = [];

export function useExportCatalogue(store: StoreRef, imagesOn: boolean, imageSlots: number) {
  const productDefs = useProductMetafieldDefinitions(store);
  const variantDefs = useVariantMetafieldDefinitions(store);
  const productDefinitions = productDefs.data ?? NO_DEFINITIONS;
  const variantDefinitions = variantDefs.data ?? NO_DEFINITIONS;

  const filterFields = useMemo(() => buildFilterFields(productDefinitions), [productDefinitions]);
  const metafieldCols = useMemo(() => productMetafieldColumns(productDefinitions), [productDefinitions]);
  const variantMetafieldCols = useMemo(() => variantMetafieldColumns(variantDefinitions), [variantDefinitions]);
  const extraColumns = useMemo(
    () => [...metafieldCols, ...variantMetafieldCols],
    [metafieldCols, variantMetafieldCols],
  );
  const imageCols = useMemo(() => (imagesOn ? imageColumns(imageSlots) : []), [imagesOn, imageSlots]);
  const catalogue = useMemo(() => [...PRODUCT_COLUMNS, ...extraColumns, ...imageCols], [extraColumns, imageCols]);
  const columnMap = useMemo(() => new Map(catalogue.map((c) => [c.key, c])), [catalogue]);
  return { productDefs, filterFields, extraColumns, imageCols, catalogue, columnMap };
}
