import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useNavigate } from '@tanstack/react-router';
import { useCallback, useMemo } from 'react';
import type { ApplyOutcome } from './keptImport';
import { errorText } from '@/lib/errors';
import { toImportStep, type PlannedStep } from '@/lib/import/steps';
import { closeLinesHolder, holdLines, newLinesHolder, type LinesHolder } from '@/lib/largeMessages/heldLines';
import type { CollectionMembershipChange } from '@/lib/models';
import { storeKey } from '@/lib/queries';
import { runMembership } from '@/state/runMembership';
import { startBulkImport } from '@/state/startBulkImport';
import { useJobActions } from '@/state/jobList';

type ApplyStore = { id: string; domain: string; token: string };

interface ApplyInput {
  first: PlannedStep | undefined;
  rest: PlannedStep[];
  membership: CollectionMembershipChange[];
  record: (outcome: ApplyOutcome) => void;
  /** Holds the steps' lines until the first has started and the rest are queued. */
  lines: LinesHolder;
}

/**
 * Apply: the first step starts at once, the rest wait in the follow-on queue
 * behind it, with the same kind and the same store. A second press while a
 * start is under way does nothing. `begin` marks the screen's kept file as
 * being sent and gives what records the outcome: the start runs on when the
 * screen is left, and records it all the same.
 */
export function useApplySteps(
  store: ApplyStore,
  kind: string,
  logPrefix: string,
  begin: () => (outcome: ApplyOutcome) => void,
) {
  const { queueFollowupImports, fetchBulkOperations } = useJobActions();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const mutationKey = useMemo(() => storeKey(store, 'apply', kind), [store, kind]);
  const { mutate } = useMutation({
    mutationKey,
    mutationFn: async ({ first, rest, membership, record, lines }: ApplyInput) => {
      const { domain, token } = store;
      let opId: string | null = null;
      try {
        if (!first) {
          // No bulk step to wait for: the membership calls are the whole apply.
          const result = await runMembership(domain, token, membership);
          if (!result) throw new Error('Collection membership could not be applied.');
          if (result.errors.length > 0) throw new Error(result.errors.join(' '));
        } else {
          const op = await startBulkImport(domain, token, first.mutation, first.jsonl, {
            kind,
            label: first.label,
          });
          opId = op.id;
          if (rest.length > 0 || membership.length > 0)
            queueFollowupImports(op.id, rest.map(toImportStep), { kind, store: { domain, token }, membership });
        }
      } catch (e) {
        record({ ok: false, error: errorText(e) });
        throw e;
      } finally {
        closeLinesHolder(lines);
      }
      await fetchBulkOperations();
      record({ ok: true, opId, steps: [first, ...rest].flatMap((s) => (s ? [s.label] : [])) });
    },
    onError: (e) => console.error(`${logPrefix} startBulkImport failed:`, errorText(e)),
  });

  const apply = useCallback(
    (steps: PlannedStep[], membership: CollectionMembershipChange[] = []) => {
      const [first, ...rest] = steps;
      // The cache knows of a start at once, before the screen has drawn its button disabled.
      if (queryClient.isMutating({ mutationKey }) > 0 || (!first && membership.length === 0)) return;
      // Held from the press on: the screen's plan may be let go of while the start runs.
      const lines = newLinesHolder();
      holdLines(
        lines,
        steps.map((s) => s.jsonl),
      );
      // Called per start, so a screen left meanwhile (another store was opened) does not pull the
      // user to the history.
      mutate(
        { first, rest, membership, record: begin(), lines },
        { onSuccess: () => void navigate({ to: '/history' }) },
      );
    },
    [begin, mutationKey, mutate, navigate, queryClient],
  );

  return apply;
}
