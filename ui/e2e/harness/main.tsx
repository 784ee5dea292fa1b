// A bare page around the real StoreProvider, for driving the follow-on
// queue the way the import screens do, without their screens.
import { QueryClientProvider } from '@tanstack/react-query';
import { createRoot } from 'react-dom/client';
import { createQueryClient } from '@/lib/queryClient';
import { useJobActions, useJobs } from '@/state/jobList';
import { startBulkImport } from '@/state/startBulkImport';
import { StoreProvider } from '@/state/StoreProvider';
import { useActiveStore, useStores } from '@/state/stores';
import type { ImportStep } from '@/state/watcher';

const FOLLOW_ON: ImportStep[] = [
  { mutation: 'mutation m2', jsonl: '{"n":2}', label: 'Set metafields' },
  { mutation: 'mutation m3', jsonl: '{"n":3}', label: 'Delete products' },
];

function Harness() {
  const currentStore = useActiveStore();
  const { loading, stores, switchStore } = useStores();
  const { jobs, importErrorCounts } = useJobs();
  const { queueFollowupImports, fetchBulkOperations } = useJobActions();
  const startChain = async () => {
    const store = currentStore;
    if (!store) return;
    const op = await startBulkImport(store.domain, store.token, 'mutation m1', '{"n":1}', {
      kind: 'products_import',
      label: 'Upsert products',
    });
    queueFollowupImports(op.id, FOLLOW_ON);
    await fetchBulkOperations();
  };
  return (
    <div>
      <div data-testid="loading">{String(loading)}</div>
      <div data-testid="current">{currentStore?.id ?? 'none'}</div>
      <div data-testid="jobs">{jobs.map((j) => `${j.id.split('/').pop()}:${j.status}`).join(',')}</div>
      <div data-testid="error-counts">{JSON.stringify(importErrorCounts)}</div>
      <button type="button" onClick={() => void startChain()}>
        start chain
      </button>
      {stores.map((st) => (
        <button key={st.id} type="button" onClick={() => switchStore(st.id)}>
          switch {st.id}
        </button>
      ))}
    </div>
  );
}

createRoot(document.getElementById('root')!).render(
  <QueryClientProvider client={createQueryClient()}>
    <StoreProvider>
      <Harness />
    </StoreProvider>
  </QueryClientProvider>,
);
