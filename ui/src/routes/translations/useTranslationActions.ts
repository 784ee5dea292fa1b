// The translations screen's calls: the bulk export's start, a file's plan and the planned import's
// start. The chosen file is kept per store while the window is open, like the screen's choices:
// leaving the screen while it is read, planned or started, and coming back, finds it.
import { useMutation } from '@tanstack/react-query';
import { useNavigate } from '@tanstack/react-router';
import { useCallback, useMemo } from 'react';
import { acceptFile, beginApply, discardFile, keptImportCell, type ApplyOutcome } from '@/components/import/keptImport';
import { usePlanBuild } from '@/components/import/usePlanBuild';
import { startTranslationsBulkExport, type StoreAuth } from '@/lib/commands';
import { errorText } from '@/lib/errors';
import { notify } from '@/lib/notify';
import { useKeptCell } from '@/state/keptState';
import { startBulkImport } from '@/state/startBulkImport';
import { useJobActions } from '@/state/jobList';
import type { PlannedImport } from './ImportPreview';
import { exportQueuedText, importQueuedText } from './messages';
import { planTranslationFile, type ChosenFile, type PlanChoice } from './planFile';

export interface ExportChoice extends PlanChoice {
  marketId: string | null;
  marketName: string | null;
}

function failed(title: string, e: unknown) {
  const text = errorText(e);
  console.error(`[TranslationsPage] ${title.toLowerCase()}:`, text);
  void notify(title, text);
}

const IMPORT_STEP = 'Translations import';

// The plan is not kept with the file but made again on every visit: it counts
// what the store already holds (unchanged, unmatched, missing fields) as it
// was when planned, and the store may have changed meanwhile.
async function planChosen({ file, auth }: { file: ChosenFile; auth: StoreAuth }) {
  try {
    return await planTranslationFile(auth, file);
  } catch (e) {
    failed('Import failed', e);
    throw e;
  }
}

export function useTranslationActions(store: StoreAuth & { id: string }) {
  const { fetchBulkOperations } = useJobActions();
  const navigate = useNavigate();
  const { domain, token } = store;
  const cell = keptImportCell<ChosenFile>(`translations:${store.id}:file`);
  const { file, intakeError, reading, apply: applyState } = useKeptCell(cell);

  const input = useMemo(() => (file ? { file, auth: { domain, token } } : null), [file, domain, token]);
  const { plan, error: planError, building } = usePlanBuild(input, planChosen);
  const planned = plan && 'planned' in plan ? plan.planned : null;

  const exporting = useMutation({
    mutationFn: async (choice: ExportChoice) => {
      const op = await startTranslationsBulkExport(store, choice);
      await fetchBulkOperations();
      return op;
    },
    onSuccess: (op) => void notify('Translations export queued', exportQueuedText(op.id)),
    onError: (e) => failed('Export failed', e),
  });
  // The start runs on when the screen is left, and records its outcome with the kept file all the same.
  const starting = useMutation({
    mutationFn: async ({ planned: p, record }: { planned: PlannedImport; record: (o: ApplyOutcome) => void }) => {
      let op;
      try {
        op = await startBulkImport(store.domain, store.token, p.plan.mutation, p.plan.jsonl, {
          kind: 'translations_import',
          resourceType: p.resourceType,
          targetLocale: p.targetLocale,
        });
      } catch (e) {
        record({ ok: false, error: errorText(e) });
        throw e;
      }
      await fetchBulkOperations();
      record({ ok: true, opId: op.id, steps: [IMPORT_STEP] });
      return op;
    },
    onSuccess: (op, { planned: p }) => void notify('Translations import queued', importQueuedText(op.id, p.plan)),
    onError: (e) => failed('Import failed', e),
  });

  const clearExportError = () => {
    if (exporting.isError) exporting.reset();
  };
  const discardPlan = useCallback(() => discardFile(cell), [cell]);
  const startError = applyState?.state === 'failed' ? applyState.error : null;
  const planMessage = plan && 'message' in plan ? plan.message : null;
  return {
    planned,
    sent: applyState?.state === 'sent' ? applyState : null,
    /** The name of the file whose plan is being sent: until the send has started it stays as it is. */
    sendingFile: applyState?.state === 'sending' ? applyState.filename : null,
    discardPlan,
    exporting: exporting.isPending,
    importing: reading || building || applyState?.state === 'sending',
    exportError: exporting.isError ? errorText(exporting.error) : null,
    importMessage: intakeError ?? planError ?? planMessage ?? startError,
    runExport: (choice: ExportChoice) => {
      clearExportError();
      // Navigation is asked per start (here and for the import below): a screen left meanwhile does not
      // pull the user to the history.
      exporting.mutate(choice, { onSuccess: () => void navigate({ to: '/history' }) });
    },
    planFile: (picked: File, choice: PlanChoice) => {
      clearExportError();
      void acceptFile<ChosenFile>(cell, picked.name, async () => {
        try {
          return { file: { fileName: picked.name, text: await picked.text(), choice } };
        } catch (e) {
          failed('Import failed', e);
          return { error: errorText(e) };
        }
      });
    },
    startPlanned: () => {
      // Read from the cell, not the render: a second press before the screen redraws starts nothing.
      if (!planned || planned.foreign.count > 0 || cell.get().apply?.state === 'sending') return;
      clearExportError();
      const record = beginApply(cell, planned.fileName);
      starting.mutate({ planned, record }, { onSuccess: () => void navigate({ to: '/history' }) });
    },
  };
}
