// A bare page around the real StoreProvider, for driving the follow-on
// queue the way the import screens do, without their screens.
import { createRoot } from 'react-dom/client';
import { startBulkImport } from '@/state/startBulkImport';
import { StoreProvider, useStore } from '@/state/StoreContext';
import type { ImportStep } from '@/state/watcher';

const FOLLOW_ON: ImportStep[] = [
  { mutation: 'mutation m2', jsonl: '{"n":2}', label: 'Set metafields' },
  { mutation: 'mutation m3', jsonl: '{"n":3}', label: 'Delete products' },
];

function Harness() {
  const s = useStore();
  const startChain = async () => {
    const store = s.currentStore;
    if (!store) return;
    const op = await startBulkImport(store.domain, store.token, 'mutation m1', '{"n":1}', {
      kind: 'products_import',
      label: 'Upsert products',
    });
    s.queueFollowupImports(op.id, FOLLOW_ON);
    await s.fetchBulkOperations();
  };
  return (
    <div>
      <div data-testid="loading">{String(s.loading)}</div>
      <div data-testid="current">{s.currentStore?.id ?? 'none'}</div>
      <div data-testid="jobs">{s.jobs.map((j) => `${j.id.split('/').pop()}:${j.status}`).join(',')}</div>
      <div data-testid="error-counts">{JSON.stringify(s.importErrorCounts)}</div>
      <button type="button" onClick={() => void startChain()}>
        start chain
      </button>
      {s.stores.map((st) => (
        <button key={st.id} type="button" onClick={() => s.switchStore(st.id)}>
          switch {st.id}
        </button>
      ))}
    </div>
  );
}

createRoot(document.getElementById('root')!).render(
  <StoreProvider>
    <Harness />
  </StoreProvider>,
);
