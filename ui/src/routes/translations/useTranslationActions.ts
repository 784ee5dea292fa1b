// The translations screen's calls: the bulk export's start, a file's plan and the planned import's
// start, each a mutation. A new attempt of any of them clears what the last one left on the screen.
import { useMutation } from '@tanstack/react-query';
import { useNavigate } from '@tanstack/react-router';
import { useState } from 'react';
import { startTranslationsBulkExport, type StoreAuth } from '@/lib/commands';
import { errorText } from '@/lib/errors';
import { notify } from '@/lib/notify';
import { startBulkImport } from '@/state/startBulkImport';
import { useJobActions } from '@/state/jobList';
import type { PlannedImport } from './ImportPreview';
import { exportQueuedText, importQueuedText } from './messages';
import { planTranslationFile, type PlanChoice } from './planFile';

export interface ExportChoice extends PlanChoice {
  marketId: string | null;
  marketName: string | null;
}

function failed(title: string, e: unknown) {
  const text = errorText(e);
  console.error(`[TranslationsPage] ${title.toLowerCase()}:`, text);
  void notify(title, text);
}

export function useTranslationActions(store: StoreAuth) {
  const { fetchBulkOperations } = useJobActions();
  const navigate = useNavigate();
  const [planned, setPlanned] = useState<PlannedImport | null>(null);
  const [notice, setNotice] = useState<string | null>(null);

  const exporting = useMutation({
    mutationFn: async (choice: ExportChoice) => {
      const op = await startTranslationsBulkExport(store, choice);
      await fetchBulkOperations();
      return op;
    },
    onSuccess: (op) => {
      void notify('Translations export queued', exportQueuedText(op.id));
      void navigate({ to: '/history' });
    },
    onError: (e) => failed('Export failed', e),
  });
  const planning = useMutation({
    mutationFn: ({ file, choice }: { file: File; choice: PlanChoice }) => planTranslationFile(store, file, choice),
    onSuccess: (result) => ('planned' in result ? setPlanned(result.planned) : setNotice(result.message)),
    onError: (e) => failed('Import failed', e),
  });
  const starting = useMutation({
    mutationFn: async ({ plan, resourceType, targetLocale }: PlannedImport) => {
      const op = await startBulkImport(store.domain, store.token, plan.mutation, plan.jsonl, {
        kind: 'translations_import',
        resourceType,
        targetLocale,
      });
      await fetchBulkOperations();
      return op;
    },
    onSuccess: (op, { plan }) => {
      void notify('Translations import queued', importQueuedText(op.id, plan));
      setPlanned(null);
      void navigate({ to: '/history' });
    },
    onError: (e) => failed('Import failed', e),
  });

  const clear = () => {
    setNotice(null);
    for (const m of [exporting, planning, starting]) if (m.isError) m.reset();
  };
  const importError = planning.error ?? starting.error;
  return {
    planned,
    discardPlan: () => setPlanned(null),
    exporting: exporting.isPending,
    importing: planning.isPending || starting.isPending,
    exportError: exporting.isError ? errorText(exporting.error) : null,
    importMessage: notice ?? (importError ? errorText(importError) : null),
    runExport: (choice: ExportChoice) => {
      clear();
      exporting.mutate(choice);
    },
    planFile: (file: File, choice: PlanChoice) => {
      clear();
      setPlanned(null);
      planning.mutate({ file, choice });
    },
    startPlanned: () => {
      if (!planned || planned.foreign.count > 0) return;
      clear();
      starting.mutate(planned);
    },
  };
}
