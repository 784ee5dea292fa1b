// "/export": build a product filter, choose columns and options, preview a sample, start the bulk
// export. The finished file is downloaded from History.
import { useNavigate } from '@tanstack/react-router';
import { AlertCircleIcon, DatabaseIcon, DownloadIcon, GaugeIcon, Loader2, PlayIcon } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { ColumnPicker } from '@/components/export/ColumnPicker';
import { SavedQueries } from '@/components/export/SavedQueries';
import { FilterBuilder, SearchTextBox } from '@/components/filter/FilterBuilder';
import { Alert, AlertDescription } from '@/components/ui/alert';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardFooter, CardHeader, CardTitle } from '@/components/ui/card';
import { Input } from '@/components/ui/input';
import { probeMaxImageCount, searchProducts, startBulkExport } from '@/lib/commands';
import { errorText } from '@/lib/errors';
import { buildProductsBulkQuery } from '@/lib/exportColumns/bulkQuery';
import { withLabels } from '@/lib/exportColumns/previewLabels';
import { imageColumns, productMetafieldColumns, variantMetafieldColumns } from '@/lib/exportColumns/metafieldColumns';
import { DEFAULT_PRODUCT_COLUMNS, needsVariants, PRODUCT_COLUMNS } from '@/lib/exportColumns/productColumns';
import { buildFilterFields } from '@/lib/filter/fields';
import { hasAnyRule, rulesToSearchQuery, type FilterGroup } from '@/lib/filter/searchQuery';
import { useProductMetafieldDefinitions, useVariantMetafieldDefinitions } from '@/lib/lookups/metafieldDefinitions';
import type { MetafieldDefinition, ProductPreview } from '@/lib/models';
import type { StoreRecord } from '@/lib/storeRecord';
import { useJobActions } from '@/state/jobList';
import { useKeptState } from '@/state/keptState';
import { clampSlots, effectiveColumns, estimateMb, previewRows, sampleSize } from './exportRules';
import { ExportOptions } from './ExportOptions';
import { PreviewTable } from './PreviewTable';
import { usePreviewLabels } from './usePreviewLabels';

const NO_DEFINITIONS: MetafieldDefinition[] = [];

const initialFilter = (): FilterGroup => ({
  combinator: 'and',
  not: false,
  rules: [{ field: 'status', operator: '=', value: 'active' }],
});

type Answer = { products: ProductPreview[] } | { error: string };

/**
 * Hands out request tickets: a ticket is current until a newer one is taken or the store changes,
 * so an answer that arrives late never replaces what a newer request (or another store) shows.
 */
function useLatestTicket(scope: string, onScopeLeft: () => void) {
  const seq = useRef(0);
  const left = useRef(onScopeLeft);
  useEffect(() => {
    left.current = onScopeLeft;
  });
  useEffect(
    () => () => {
      seq.current += 1;
      left.current();
    },
    [scope],
  );
  return useCallback(() => {
    const mine = ++seq.current;
    return () => seq.current === mine;
  }, []);
}

export function ExportPage({ currentStore }: { currentStore: StoreRecord | null }) {
  return currentStore ? <ExportScreen store={currentStore} /> : null;
}

function ExportScreen({ store }: { store: StoreRecord }) {
  const { fetchBulkOperations } = useJobActions();
  const navigate = useNavigate();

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
  const [probing, setProbing] = useState(false);
  const [probeError, setProbeError] = useState<string | null>(null);
  const [sampleText, setSampleText] = useKeptState(kept('sample'), () => '10');
  const [pending, setPending] = useState(false);
  const [answer, setAnswer] = useState<Answer | null>(null);
  const [exporting, setExporting] = useState(false);
  const [exportError, setExportError] = useState<string | null>(null);

  // Answers for the store that was current are dropped once another store is.
  const dryRunTicket = useLatestTicket(store.id, () => setPending(false));
  const probeTicket = useLatestTicket(store.id, () => setProbing(false));

  const productDefs = useProductMetafieldDefinitions(store);
  const variantDefs = useVariantMetafieldDefinitions(store);
  const productDefinitions = productDefs.data ?? NO_DEFINITIONS;
  const variantDefinitions = variantDefs.data ?? NO_DEFINITIONS;

  const searchText = useMemo(() => rulesToSearchQuery(filter), [filter]);
  const variantsRequired = needsVariants(selected);
  const includeVariants = variantsRequired || variantsChosen;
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
  const products = answer && 'products' in answer ? answer.products : null;
  const plainRows = useMemo(
    () => (products ? previewRows(products, includeVariants) : []),
    [products, includeVariants],
  );
  const labels = usePreviewLabels(store, plainRows);
  const rows = useMemo(() => withLabels(plainRows, labels), [plainRows, labels]);

  const auth = { domain: store.domain, token: store.token };

  const dryRun = async () => {
    const isLatest = dryRunTicket();
    setExportError(null);
    setPending(true);
    try {
      const found = await searchProducts(auth, {
        query: searchText,
        first: sampleSize(sampleText),
        includeVariants,
        includeVariantMetafields: includeVariants,
      });
      if (isLatest()) setAnswer({ products: found });
    } catch (e) {
      if (isLatest()) setAnswer({ error: errorText(e) });
    } finally {
      if (isLatest()) setPending(false);
    }
  };

  const toggleImages = async (on: boolean) => {
    setImagesOn(on);
    setProbeError(null);
    if (!on) {
      probeTicket(); // a probe still running no longer counts
      setProbing(false);
      return;
    }
    const isLatest = probeTicket();
    setProbing(true);
    try {
      const max = await probeMaxImageCount(auth, searchText);
      if (isLatest()) setImageSlots(clampSlots(max));
    } catch (e) {
      console.warn('Image probe failed; leaving image count manual:', e);
      if (isLatest()) {
        setProbeError(errorText(e));
        setImageSlots((n) => (n > 0 ? n : 1));
      }
    } finally {
      if (isLatest()) setProbing(false);
    }
  };

  const startExport = async () => {
    setExportError(null);
    // The failed preview's text would stay above this attempt's own error.
    setAnswer((a) => (a && 'error' in a ? null : a));
    setExporting(true);
    try {
      const effective = effectiveColumns(
        selected,
        imageCols.map((c) => c.key),
      );
      const built = buildProductsBulkQuery(effective, catalogue, searchText, includeVariants);
      console.log('[ExportPage] startBulkExport', {
        includeVariants,
        variantsRequired,
        selectedColumns: selected,
        effectiveColumns: effective,
        columnNames: built.columnNames,
        shopifyQuery: built.shopifyQuery,
      });
      await startBulkExport(auth, {
        shopifyQuery: built.shopifyQuery,
        columns: built.columnNames,
        includeVariants,
        includeRowHash: rowHash,
      });
      await fetchBulkOperations();
      void navigate({ to: '/history' });
    } catch (e) {
      const text = errorText(e);
      console.error('[ExportPage] startBulkExport failed:', text);
      setExportError(text);
    } finally {
      setExporting(false);
    }
  };

  const onLoadSaved = (query: unknown, columns: string[]) => {
    setFilter(query as FilterGroup);
    setSelected([...columns]);
  };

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
              onImages={(on) => void toggleImages(on)}
              imageSlots={imageSlots}
              onImageSlots={(v) => setImageSlots(clampSlots(v))}
              probing={probing}
              probeError={probeError}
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
        <CardFooter className="flex flex-wrap items-center gap-2">
          <label htmlFor="dry-run-sample" className="text-muted-foreground">
            Dry-run sample
          </label>
          <Input
            id="dry-run-sample"
            className="h-7 w-14 text-center"
            value={sampleText}
            onChange={(e) => setSampleText(e.target.value)}
          />
          <span className="text-muted-foreground">products</span>
          <div className="flex-1" />
          <Button variant="outline" size="sm" onClick={() => void dryRun()}>
            <PlayIcon />
            Dry run preview
          </Button>
          <Button size="sm" onClick={() => void startExport()} disabled={exporting}>
            {exporting ? <Loader2 className="animate-spin" /> : <DownloadIcon />}
            {exporting ? 'Queueing…' : 'Export all to CSV'}
          </Button>
        </CardFooter>
      </Card>

      {exportError && (
        <Alert variant="destructive" data-testid="export-error">
          <AlertCircleIcon />
          <AlertDescription className="break-words whitespace-pre-wrap">{exportError}</AlertDescription>
        </Alert>
      )}

      <PreviewArea
        pending={pending}
        answer={answer}
        hasRule={hasAnyRule(filter)}
        productCount={store.products}
        onRerun={() => void dryRun()}
      >
        {rows.length > 0 && <PreviewTable rows={rows} keys={selected} columnMap={columnMap} />}
      </PreviewArea>
    </div>
  );
}

function DefinitionsStatus({ loading, error }: { loading: boolean; error: string | null }) {
  if (loading) {
    return (
      <div className="flex items-center gap-2 text-xs text-muted-foreground">
        <Loader2 className="size-3.5 animate-spin" />
        Loading metafields…
      </div>
    );
  }
  if (error === null) return null;
  return (
    <div className="flex items-center gap-2 text-xs text-destructive" title={error} data-testid="metafields-error">
      <AlertCircleIcon className="size-3.5 shrink-0" />
      <span>
        Failed to load metafields: <span className="font-mono">{Array.from(error).slice(0, 120).join('')}</span>
      </span>
    </div>
  );
}

function PreviewArea({
  pending,
  answer,
  hasRule,
  productCount,
  onRerun,
  children,
}: {
  pending: boolean;
  answer: Answer | null;
  hasRule: boolean;
  productCount: string;
  onRerun: () => void;
  children: React.ReactNode;
}) {
  if (pending) {
    return (
      <Card data-testid="preview-pending">
        <CardContent className="flex items-center justify-center gap-2 py-8 text-muted-foreground">
          <Loader2 className="size-4 animate-spin" />
          Fetching preview from Shopify…
        </CardContent>
      </Card>
    );
  }
  if (!answer) {
    return (
      <div
        data-testid="preview-idle"
        className="flex flex-col items-center gap-2 rounded-xl border border-dashed px-4 py-10 text-center text-muted-foreground"
      >
        <GaugeIcon className="size-6" />
        {hasRule ? 'Run a dry run to preview matching products.' : 'Add at least one filter rule, then dry-run.'}
      </div>
    );
  }
  if ('error' in answer) {
    return (
      <Alert variant="destructive" data-testid="preview-error">
        <AlertCircleIcon />
        <AlertDescription className="break-words whitespace-pre-wrap">{answer.error}</AlertDescription>
      </Alert>
    );
  }
  return (
    <Card data-testid="preview">
      <CardHeader className="flex flex-wrap items-start justify-between gap-2">
        <div className="min-w-0">
          <CardTitle className="flex items-center gap-2">
            <DatabaseIcon className="size-4" />
            Showing {answer.products.length} of preview rows
          </CardTitle>
          <CardDescription>
            Catalog total: {productCount} products · est. CSV ≈ {estimateMb(productCount)} MB
          </CardDescription>
        </div>
        <Button variant="outline" size="sm" onClick={onRerun}>
          <PlayIcon />
          Re-run
        </Button>
      </CardHeader>
      <CardContent>
        {answer.products.length === 0 ? (
          <p className="py-6 text-center text-muted-foreground">No products match this query.</p>
        ) : (
          <div className="overflow-x-auto">{children}</div>
        )}
      </CardContent>
    </Card>
  );
}
