// "/collections": the export of the store's collections above, the import of an edited copy below.
import type { StoreRecord } from '@/lib/storeRecord';
import { CollectionsExport } from './export/CollectionsExport';
import { COLLECTION_COLUMNS } from './export/collectionColumns';
import { CollectionsImport } from './import/CollectionsImport';

const headerLabel = (h: string) => COLLECTION_COLUMNS.find((c) => c.key === h)?.label ?? h;

export function CollectionsPage({ currentStore }: { currentStore: StoreRecord | null }) {
  if (!currentStore) return null;
  return (
    <div className="mx-auto flex w-full max-w-6xl flex-col gap-4 p-4 sm:p-6" data-testid="collections-page">
      <div>
        <h1 className="text-lg font-semibold">Collections</h1>
        <p className="text-muted-foreground">
          Export smart &amp; custom collections to CSV, edit, and re-import. The{' '}
          <code className="font-mono text-xs">COMMAND</code> column drives each row: <strong>CREATE</strong>/
          <strong>UPDATE</strong>/<strong>DELETE</strong>. Download lives on the History page.
        </p>
      </div>
      <CollectionsExport store={currentStore} />
      <CollectionsImport store={currentStore} headerLabel={headerLabel} />
    </div>
  );
}
