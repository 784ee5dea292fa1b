// What the user set up on the export screen: the filter, the columns, the options and the sample
// size, with what follows from them. The setup is kept per store while the window is open, so a
// visit to another screen loses none of it, and another store brings its own.
import { useMemo } from 'react';
import { DEFAULT_PRODUCT_COLUMNS, needsVariants } from '@/lib/exportColumns/productColumns';
import { rulesToSearchQuery, type FilterGroup } from '@/lib/filter/searchQuery';
import { useKeptState } from '@/state/keptState';

const initialFilter = (): FilterGroup => ({
  combinator: 'and',
  not: false,
  rules: [{ field: 'status', operator: '=', value: 'active' }],
});

export function useExportSetup(storeId: string) {
  const kept = (name: string) => `export:${storeId}:${name}`;
  const [filter, setFilter] = useKeptState<FilterGroup>(kept('filter'), initialFilter);
  const [selected, setSelected] = useKeptState<string[]>(kept('columns'), () => [...DEFAULT_PRODUCT_COLUMNS]);
  const [variantsChosen, setVariantsChosen] = useKeptState(kept('variants'), () => false);
  const [rowHash, setRowHash] = useKeptState(kept('rowHash'), () => true);
  const [imagesOn, setImagesOn] = useKeptState(kept('images'), () => false);
  const [imageSlots, setImageSlots] = useKeptState(kept('imageSlots'), () => 0);
  const [sampleText, setSampleText] = useKeptState(kept('sample'), () => '10');

  const searchText = useMemo(() => rulesToSearchQuery(filter), [filter]);
  const variantsRequired = needsVariants(selected);
  return {
    filter,
    setFilter,
    selected,
    setSelected,
    setVariantsChosen,
    rowHash,
    setRowHash,
    imagesOn,
    setImagesOn,
    imageSlots,
    setImageSlots,
    sampleText,
    setSampleText,
    /** The filter as the platform's search text. */
    searchText,
    /** A chosen column is a variant's: the export is one row per variant whatever was chosen. */
    variantsRequired,
    includeVariants: variantsRequired || variantsChosen,
    /** Puts a saved query and its columns in place of the current ones. */
    loadSaved: (query: unknown, columns: string[]) => {
      setFilter(query as FilterGroup);
      setSelected([...columns]);
    },
  };
}
