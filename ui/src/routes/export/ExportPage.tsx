// "/export": build a product filter, choose columns and options, preview a sample, start the bulk
// export. The finished file is downloaded from History.
import { AlertCircleIcon } from 'lucide-react';
import { ColumnPicker } from '@/components/export/ColumnPicker';
import { SavedQueries } from '@/components/export/SavedQueries';
import { FilterBuilder, SearchTextBox } from '@/components/filter/FilterBuilder';
import { Alert, AlertDescription } from '@/components/ui/alert';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { errorText } from '@/lib/errors';
import { hasAnyRule } from '@/lib/filter/searchQuery';
import type { StoreRecord } from '@/lib/storeRecord';
import { DefinitionsStatus } from './DefinitionsStatus';
import { useDryRun, useImageProbe, useStartExport } from './exportMutations';
import { clampSlots, sampleSize } from './exportRules';
import { ExportOptions } from './ExportOptions';
import { PreviewArea } from './PreviewArea';
import { PreviewTable } from './PreviewTable';
import { RunBar } from './RunBar';
import { useExportCatalogue } from './useExportCatalogue';
import { useExportSetup } from './useExportSetup';
import { usePreviewRows } from './usePreviewLabels';

export function ExportPage({ currentStore }: { currentStore: StoreRecord | null }) {
  return currentStore ? <ExportScreen store={currentStore} /> : null;
}

function ExportScreen({ store }: { store: StoreRecord }) {
  // The last preview answer stays until the next dry run, also across a change of store.
  const setup = useExportSetup(store.id);
  const { selected, searchText, includeVariants } = setup;
  const preview = useDryRun(store);
  const probe = useImageProbe(store, setup.setImagesOn, setup.setImageSlots);
  const exporting = useStartExport(store);
  const { productDefs, filterFields, extraColumns, imageCols, catalogue, columnMap } = useExportCatalogue(
    store,
    setup.imagesOn,
    setup.imageSlots,
  );
  const rows = usePreviewRows(store, preview.answer, includeVariants);

  const dryRun = () => {
    if (exporting.isError) exporting.reset();
    preview.run({
      query: searchText,
      first: sampleSize(setup.sampleText),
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
      rowHash: setup.rowHash,
    });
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

      <SavedQueries storeId={store.id} currentQuery={setup.filter} currentColumns={selected} onLoad={setup.loadSaved} />

      <Card>
        <CardHeader className="flex flex-wrap items-start justify-between gap-4">
          <div className="min-w-0">
            <CardTitle>Filter &amp; export columns</CardTitle>
            <CardDescription>Refine your filter query and choose which fields to export.</CardDescription>
          </div>
          {/* Pushed right also when it wraps under the title, where it would otherwise sit half way. */}
          <div className="ml-auto flex flex-col items-end gap-2">
            <ColumnPicker value={selected} onChange={setup.setSelected} extraColumns={extraColumns} />
            <ExportOptions
              includeVariants={includeVariants}
              variantsRequired={setup.variantsRequired}
              onVariantsChosen={setup.setVariantsChosen}
              rowHash={setup.rowHash}
              onRowHash={setup.setRowHash}
              imagesOn={setup.imagesOn}
              onImages={(on) => probe.toggle(on, searchText)}
              imageSlots={setup.imageSlots}
              onImageSlots={(v) => setup.setImageSlots(clampSlots(v))}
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
          <FilterBuilder fields={filterFields} query={setup.filter} onQueryChange={setup.setFilter} />
          <SearchTextBox text={searchText} />
        </CardContent>
        <RunBar
          sampleText={setup.sampleText}
          onSampleText={setup.setSampleText}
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
        hasRule={hasAnyRule(setup.filter)}
        productCount={store.products}
        onRerun={dryRun}
      >
        {rows.length > 0 && <PreviewTable rows={rows} keys={selected} columnMap={columnMap} />}
      </PreviewArea>
    </div>
  );
}
