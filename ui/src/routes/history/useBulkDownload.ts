// Download of one job's result file as CSV: the save dialog, then the native
// download, with a busy mark and the last failure per job. Each screen that
// uses the hook has its own marks.
import { useCallback, useRef, useState } from 'react';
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

export function useBulkDownload(): BulkDownload {
  const currentStore = useActiveStore();
  const [pending, setPending] = useState<ReadonlySet<string>>(new Set());
  const [errors, setErrors] = useState<Readonly<Record<string, string>>>({});
  // The store as it is when the dialog closes, not when the click happened.
  const storeRef = useRef(currentStore);
  storeRef.current = currentStore;

  const start = useCallback(async (opId: string, resultUrl: string, defaultName = 'export.csv') => {
    setErrors((prev) => {
      if (!(opId in prev)) return prev;
      const { [opId]: _gone, ...rest } = prev;
      return rest;
    });
    setPending((prev) => new Set(prev).add(opId));
    try {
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
    } catch (e) {
      const text = errorText(e);
      console.error('[useBulkDownload] failed:', text);
      setErrors((prev) => ({ ...prev, [opId]: text }));
    } finally {
      setPending((prev) => {
        const next = new Set(prev);
        next.delete(opId);
        return next;
      });
    }
  }, []);

  return { pending, errors, start };
}
