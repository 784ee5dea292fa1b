// Screens whose content lives elsewhere; each shows its name so that the
// routes and guards can be used before the screen itself is built.
import type { StoreRecord } from '@/lib/storeRecord';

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
export function TranslationsPage({ currentStore }: ScreenProps) {
  return currentStore ? <Placeholder title="Translations" /> : null;
}
