// The export half of "/collections": columns, kind and filter go to the native command, which
// builds the bulk query itself; the CSV is downloaded from History once the job completes.
import { useMutation } from '@tanstack/react-query';
import { useNavigate } from '@tanstack/react-router';
import { AlertCircleIcon, DownloadIcon, InfoIcon, Loader2 } from 'lucide-react';
import { useMemo } from 'react';
import { ColumnPicker } from '@/components/export/ColumnPicker';
import { SavedQueries } from '@/components/export/SavedQueries';
import { FilterBuilder, SearchTextBox } from '@/components/filter/FilterBuilder';
import { Alert, AlertDescription } from '@/components/ui/alert';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { startBulkCollectionExport } from '@/lib/commands';
import { errorText } from '@/lib/errors';
import { rulesToSearchQuery, type FilterGroup } from '@/lib/filter/searchQuery';
import { useCollectionMetafieldDefinitions } from '@/lib/lookups/metafieldDefinitions';
import type { StoreRecord } from '@/lib/storeRecord';
import { useJobActions } from '@/state/jobList';
import { useKeptState } from '@/state/keptState';
import {
  COLLECTION_COLUMNS,
  COLLECTION_FILTER_FIELDS,
  collectionMetafieldColumns,
  DEFAULT_COLLECTION_COLUMNS,
  type CollectionType,
} from './collectionColumns';
import { CollectionExportOptions } from './CollectionExportOptions';

const emptyFilter = (): FilterGroup => ({ combinator: 'and', not: false, rules: [] });

export function CollectionsExport({ store }: { store: StoreRecord }) {
  const { fetchBulkOperations } = useJobActions();
  const navigate = useNavigate();
  // The setup is kept per store while the window is open, like the product export's.
  const kept = (name: string) => `collections-export:${store.id}:${name}`;
  const [selected, setSelected] = useKeptState<string[]>(kept('columns'), () => [...DEFAULT_COLLECTION_COLUMNS]);
  const [collectionType, setCollectionType] = useKeptState<CollectionType>(kept('type'), () => 'both');
  const [rowHash, setRowHash] = useKeptState(kept('rowHash'), () => true);
  const [filter, setFilter] = useKeptState<FilterGroup>(kept('filter'), emptyFilter);

  const definitions = useCollectionMetafieldDefinitions(store);
  const metafieldColumns = useMemo(() => collectionMetafieldColumns(definitions.data ?? []), [definitions.data]);
  const searchText = useMemo(() => rulesToSearchQuery(filter), [filter]);

  const exporting = useMutation({
    mutationFn: async () => {
      await startBulkCollectionExport(store, {
        includeRowHash: rowHash,
        columns: selected,
        collectionType,
        filterQuery: searchText,
      });
      await fetchBulkOperations();
    },
    onSuccess: () => void navigate({ to: '/history' }),
    onError: (e) => console.error('[CollectionsPage] startCollectionExport failed:', errorText(e)),
  });
  const exportError = exporting.isError ? errorText(exporting.error) : null;

  return (
    <>
      <Card data-testid="collections-export">
        <CardHeader className="flex flex-col gap-3">
          <SavedQueries
            storeId={store.id}
            currentQuery={filter}
            currentColumns={selected}
            namespace="collections"
            onLoad={(query, columns) => {
              setFilter(query as FilterGroup);
              setSelected([...columns]);
            }}
          />
          <div className="flex w-full flex-wrap items-start justify-between gap-4">
            <div className="min-w-0 flex-1 basis-72">
              <CardTitle>Export collections</CardTitle>
              <CardDescription>
                Bulk-export every collection (smart + custom) for{' '}
                <strong className="text-foreground">{store.name}</strong>. Queues a bulk op — download the CSV from
                History once it completes.
              </CardDescription>
            </div>
            <div className="flex flex-col items-end gap-1.5">
              <span className="text-xs font-medium text-muted-foreground">Export columns</span>
              <ColumnPicker
                value={selected}
                onChange={setSelected}
                baseColumns={COLLECTION_COLUMNS}
                extraColumns={metafieldColumns}
                defaultColumns={DEFAULT_COLLECTION_COLUMNS}
              />
              {metafieldColumns.length === 0 && (
                <span
                  className="flex items-center gap-1 text-xs text-muted-foreground"
                  data-testid="collection-metafields-status"
                >
                  {definitions.isLoading ? (
                    <>
                      <Loader2 className="size-3 animate-spin" />
                      Loading metafield definitions…
                    </>
                  ) : definitions.isError ? (
                    "Couldn't load metafield definitions"
                  ) : (
                    'No collection metafields defined'
                  )}
                </span>
              )}
            </div>
          </div>
        </CardHeader>
        <CardContent className="flex flex-col gap-4">
          <div className="flex flex-col gap-2">
            <span className="text-xs font-medium text-muted-foreground">Filter collections</span>
            <FilterBuilder fields={COLLECTION_FILTER_FIELDS} query={filter} onQueryChange={setFilter} />
            <SearchTextBox text={searchText} />
          </div>
          <div className="flex flex-wrap items-center gap-x-4 gap-y-3">
            <CollectionExportOptions
              collectionType={collectionType}
              onCollectionType={setCollectionType}
              rowHash={rowHash}
              onRowHash={setRowHash}
            />
            <Button className="ml-auto" onClick={() => exporting.mutate()} disabled={exporting.isPending}>
              {exporting.isPending ? <Loader2 className="animate-spin" /> : <DownloadIcon />}
              {exporting.isPending ? 'Queueing…' : 'Export to CSV'}
            </Button>
          </div>
          {collectionType === 'both' && (
            <div className="flex items-start gap-2 text-xs text-muted-foreground" data-testid="membership-note">
              <InfoIcon className="mt-px size-3.5 shrink-0" />
              <span>
                “Custom + Smart” also pulls every smart collection’s computed product membership, which can be very
                large (millions of rows) for a big catalog. Pick <strong>Smart only</strong> or{' '}
                <strong>Custom only</strong> for a smaller, faster export.
              </span>
            </div>
          )}
        </CardContent>
      </Card>
      {exportError && (
        <Alert variant="destructive" data-testid="collections-export-error">
          <AlertCircleIcon />
          <AlertDescription className="break-words whitespace-pre-wrap">{exportError}</AlertDescription>
        </Alert>
      )}
    </>
  );
}
