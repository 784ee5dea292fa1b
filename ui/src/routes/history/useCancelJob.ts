// Cancelling a bulk operation: one mutation per press under the store's key, so several jobs can be
// cancelled at once and each shows its own busy mark.
import { useMutation, useMutationState, type Mutation } from '@tanstack/react-query';
import { cancelBulkOperation } from '@/lib/commands';
import { errorText } from '@/lib/errors';
import { notify } from '@/lib/notify';
import { storeKey } from '@/lib/queries';
import type { StoreRecord } from '@/lib/storeRecord';
import { gidTail, type JobEntry } from '@/state/jobs';
import { useJobActions } from '@/state/jobList';

export function useCancelJob(store: StoreRecord | null) {
  const { fetchBulkOperations } = useJobActions();
  const mutationKey = storeKey(store, 'cancelBulkOperation');
  const { mutate } = useMutation({
    mutationKey,
    mutationFn: async ({ store, job }: { store: StoreRecord; job: JobEntry }) => {
      await cancelBulkOperation(store, job.id);
      await fetchBulkOperations();
    },
    onSuccess: (_, { job }) => void notify('Cancel requested', `Bulk op #${gidTail(job.id)}`),
    onError: (e) => void notify('Cancel failed', errorText(e)),
  });
  const pending = useMutationState({
    filters: { mutationKey, exact: true, status: 'pending' },
    select: (m) => (m as Mutation<void, unknown, { job: JobEntry }>).state.variables?.job.id ?? '',
  });
  const cancelling: ReadonlySet<string> = new Set(pending);
  const cancel = (job: JobEntry) => {
    if (store) mutate({ store, job });
  };
  return { cancelling, cancel };
}
