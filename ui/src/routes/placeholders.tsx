// Screens whose content lives elsewhere; each shows its name so that the
// routes and guards can be used before the screen itself is built.
import type { StoreRecord } from '@/lib/storeRecord';
import { CollectionsImport } from './collections/import/CollectionsImport';

function Placeholder({ title }: { title: string }) {
  return (
    <div className="p-6">
      <h1 className="text-lg font-semibold">{title}</h1>
    </div>
  );
}

type ScreenProps = { currentStore: StoreRecord | null };

export function DashboardPage({ currentStore }: ScreenProps & { onTabChange?: (id: string) => void }) {
  return currentStore ? <Placeholder title="Dashboard" /> : null;
}
export function ExportPage({ currentStore }: ScreenProps) {
  return currentStore ? <Placeholder title="Export" /> : null;
}
// Temporary: the import section stands under the placeholder until the collections page frame exists.
export function CollectionsPage({ currentStore }: ScreenProps) {
  return currentStore ? (
    <>
      <Placeholder title="Collections" />
      <div className="mx-auto w-full max-w-6xl p-4 sm:p-6">
        <CollectionsImport store={currentStore} />
      </div>
    </>
  ) : null;
}
export function TranslationsPage({ currentStore }: ScreenProps) {
  return currentStore ? <Placeholder title="Translations" /> : null;
}
