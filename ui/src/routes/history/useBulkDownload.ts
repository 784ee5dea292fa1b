// Download of one job's result file as CSV: the save dialog, then the native
// download, with a busy mark and the last failure per job. Each download is a
// mutation under the hook's own key, so each screen that uses the hook has its
// own marks, and several jobs can download at once.
import { useMutation, useMutationState, useQueryClient, type Mutation } from '@tanstack/react-query';
import { useCallback, useEffect, useId, useMemo, useRef } from 'react';
import { downloadBulkCsv, saveFileDialog } from '@/lib/commands';
import { errorText } from '@/lib/errors';
import { notify } from '@/lib/notify';
import { useActiveStore } from '@/state/stores';

const NO_STORE = 'No active store — cannot download.';

export interface BulkDownload {
  /** Operation ids whose download is under way, save dialog included. */
  pending: ReadonlySet<string>;
  /** Operation id to the text of its last failed download. */
  errors: Readonly<Record<string, string>>;
  start: (opId: string, resultUrl: string, defaultName?: string) => Promise<void>;
}

interface DownloadInput {
  opId: string;
  resultUrl: string;
  defaultName: string;
}

export function useBulkDownload(): BulkDownload {
  const currentStore = useActiveStore();
  // The store as it is when the dialog closes, not when the click happened.
  const storeRef = useRef(currentStore);
  storeRef.current = currentStore;
  const id = useId();
  const mutationKey = useMemo(() => ['bulkDownload', id] as const, [id]);
  const queryClient = useQueryClient();

  const { mutateAsync } = useMutation({
    mutationKey,
    // A failure stays on its job until the next attempt, however long that takes.
    gcTime: Infinity,
    mutationFn: async ({ opId, resultUrl, defaultName }: DownloadInput) => {
      const store = storeRef.current;
      if (!store) {
        void notify('Download failed', NO_STORE);
        throw NO_STORE;
      }
      const destPath = await saveFileDialog(defaultName);
      if (!destPath) return;
      await downloadBulkCsv({
        url: resultUrl,
        destPath,
        opId,
        domain: store.domain,
        token: store.token,
        storeId: store.id,
      });
    },
    onError: (e) => console.error('[useBulkDownload] failed:', errorText(e)),
  });

  // The marks go with the screen.
  useEffect(() => {
    const cache = queryClient.getMutationCache();
    return () => cache.findAll({ mutationKey, exact: true }).forEach((m) => cache.remove(m));
  }, [queryClient, mutationKey]);

  // In the order they were started: the last download of a job decides its marks.
  const runs = useMutationState({
    filters: { mutationKey, exact: true },
    select: (m) => {
      const { variables, status, error } = (m as Mutation<void, unknown, DownloadInput>).state;
      return { opId: variables?.opId ?? '', status, error: status === 'error' ? errorText(error) : null };
    },
  });
  const { pending, errors } = useMemo(() => {
    const last = new Map(runs.map((r) => [r.opId, r]));
    const pending = new Set<string>();
    const errors: Record<string, string> = {};
    for (const [opId, r] of last) {
      if (r.status === 'pending') pending.add(opId);
      else if (r.error !== null) errors[opId] = r.error;
    }
    return { pending, errors };
  }, [runs]);

  const start = useCallback(
    (opId: string, resultUrl: string, defaultName = 'export.csv') =>
      mutateAsync({ opId, resultUrl, defaultName }).catch(() => {
        // The failure is the job's mark (errors) and was logged.
      }),
    [mutateAsync],
  );

  return { pending, errors, start };
}
