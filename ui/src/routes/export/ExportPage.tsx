// "/export": build a product filter, choose columns and options, preview a sample, start the bulk
// export. The finished file is downloaded from History.
import { AlertCircleIcon } from 'lucide-react';
import { useMemo } from 'react';
import { ColumnPicker } from '@/components/export/ColumnPicker';
import { SavedQueries } from '@/components/export/SavedQueries';
import { FilterBuilder, SearchTextBox } from '@/components/filter/FilterBuilder';
import { Alert, AlertDescription } from '@/components/ui/alert';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { errorText } from '@/lib/errors';
import { DEFAULT_PRODUCT_COLUMNS, needsVariants } from '@/lib/exportColumns/productColumns';
import { hasAnyRule, rulesToSearchQuery, type FilterGroup } from '@/lib/filter/searchQuery';
import type { StoreRecord } from '@/lib/storeRecord';
import { useKeptState } from '@/state/keptState';
import { DefinitionsStatus } from './DefinitionsStatus';
import { useDryRun, useImageProbe, useStartExport } from './exportMutations';
import { clampSlots, sampleSize } from './exportRules';
import { ExportOptions } from './ExportOptions';
import { PreviewArea } from './PreviewArea';
import { PreviewTable } from './PreviewTable';
import { RunBar } from './RunBar';
import { useExportCatalogue } from './useExportCatalogue';
import { usePreviewRows } from './usePreviewLabels';

const initialFilter = (): FilterGroup => ({
  combinator: 'and',
  not: false,
  rules: [{ field: 'status', operator: '=', value: 'active' }],
});

export function ExportPage({ currentStore }: { currentStore: StoreRecord | null }) {
  return currentStore ? <ExportScreen store={currentStore} /> : null;
}

function ExportScreen({ store }: { store: StoreRecord }) {
  // The setup is kept per store while the window is open, so a visit to another screen loses none
  // of it; another store brings its own setup, while the last preview answer stays until the next
  // dry run.
  const kept = (name: string) => `export:${store.id}:${name}`;
  const [filter, setFilter] = useKeptState<FilterGroup>(kept('filter'), initialFilter);
  const [selected, setSelected] = useKeptState<string[]>(kept('columns'), () => [...DEFAULT_PRODUCT_COLUMNS]);
  const [variantsChosen, setVariantsChosen] = useKeptState(kept('variants'), () => false);
  const [rowHash, setRowHash] = useKeptState(kept('rowHash'), () => true);
  const [imagesOn, setImagesOn] = useKeptState(kept('images'), () => false);
  const [imageSlots, setImageSlots] = useKeptState(kept('imageSlots'), () => 0);
  const [sampleText, setSampleText] = useKeptState(kept('sample'), () => '10');
  const preview = useDryRun(store);
  const probe = useImageProbe(store, setImagesOn, setImageSlots);
  const exporting = useStartExport(store);

  const { productDefs, filterFields, extraColumns, imageCols, catalogue, columnMap } = useExportCatalogue(
    store,
    imagesOn,
    imageSlots,
  );
  const searchText = useMemo(() => rulesToSearchQuery(filter), [filter]);
  const variantsRequired = needsVariants(selected);
  const includeVariants = variantsRequired || variantsChosen;
  const rows = usePreviewRows(store, preview.answer, includeVariants);

  const dryRun = () => {
    if (exporting.isError) exporting.reset();
    preview.run({
      query: searchText,
      first: sampleSize(sampleText),
      includeVariants,
      includeVariantMetafields: includeVariants,
    });
  };

  const startExport = () => {
    // The failed preview's text would stay above this attempt's own error.
    preview.clearFailure();
    exporting.mutate({
      selected,
      imageKeys: imageCols.map((c) => c.key),
      catalogue,
      searchText,
      includeVariants,
      rowHash,
    });
  };

  const onLoadSaved = (query: unknown, columns: string[]) => {
    setFilter(query as FilterGroup);
    setSelected([...columns]);
  };
  const exportError = exporting.isError ? errorText(exporting.error) : null;

  return (
    <div className="mx-auto flex w-full max-w-6xl flex-col gap-4 p-4 sm:p-6" data-testid="export-page">
      <div>
        <h1 className="text-lg font-semibold">Export products</h1>
        <p className="text-muted-foreground">
          Build a filter query, dry-run to estimate output, then download catalog to CSV.
        </p>
      </div>

      <SavedQueries storeId={store.id} currentQuery={filter} currentColumns={selected} onLoad={onLoadSaved} />

      <Card>
        <CardHeader className="flex flex-wrap items-start justify-between gap-4">
          <div className="min-w-0">
            <CardTitle>Filter &amp; export columns</CardTitle>
            <CardDescription>Refine your filter query and choose which fields to export.</CardDescription>
          </div>
          <div className="flex flex-col items-end gap-2">
            <ColumnPicker value={selected} onChange={setSelected} extraColumns={extraColumns} />
            <ExportOptions
              includeVariants={includeVariants}
              variantsRequired={variantsRequired}
              onVariantsChosen={setVariantsChosen}
              rowHash={rowHash}
              onRowHash={setRowHash}
              imagesOn={imagesOn}
              onImages={(on) => probe.toggle(on, searchText)}
              imageSlots={imageSlots}
              onImageSlots={(v) => setImageSlots(clampSlots(v))}
              probing={probe.probing}
              probeError={probe.probeError}
            />
          </div>
        </CardHeader>
        <CardContent className="flex flex-col gap-3">
          <DefinitionsStatus
            loading={productDefs.isLoading}
            error={productDefs.isError ? errorText(productDefs.error) : null}
          />
          <FilterBuilder fields={filterFields} query={filter} onQueryChange={setFilter} />
          <SearchTextBox text={searchText} />
        </CardContent>
        <RunBar
          sampleText={sampleText}
          onSampleText={setSampleText}
          onDryRun={dryRun}
          onExport={startExport}
          exporting={exporting.isPending}
        />
      </Card>

      {exportError && (
        <Alert variant="destructive" data-testid="export-error">
          <AlertCircleIcon />
          <AlertDescription className="break-words whitespace-pre-wrap">{exportError}</AlertDescription>
        </Alert>
      )}

      <PreviewArea
        pending={preview.pending}
        answer={preview.answer}
        hasRule={hasAnyRule(filter)}
        productCount={store.products}
        onRerun={dryRun}
      >
        {rows.length > 0 && <PreviewTable rows={rows} keys={selected} columnMap={columnMap} />}
      </PreviewArea>
    </div>
  );
}
