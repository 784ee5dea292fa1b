import { useNavigate } from '@tanstack/react-router';
import { useCallback, useEffect, useRef, useState } from 'react';
import { errorText } from '@/lib/errors';
import { toImportStep, type PlannedStep } from '@/lib/import/steps';
import type { CollectionMembershipChange } from '@/lib/models';
import { runMembership } from '@/state/runMembership';
import { startBulkImport } from '@/state/startBulkImport';
import { useJobActions } from '@/state/jobList';

/**
 * Apply: the first step starts at once, the rest wait in the follow-on queue
 * behind it, with the same kind and the same store. A second press while a
 * start is under way does nothing.
 */
export function useApplySteps(kind: string, logPrefix: string) {
  const { queueFollowupImports, fetchBulkOperations } = useJobActions();
  const navigate = useNavigate();
  const [applying, setApplying] = useState(false);
  const [applyError, setApplyError] = useState<string | null>(null);
  const inFlight = useRef(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const apply = useCallback(
    async (
      steps: PlannedStep[],
      store: { domain: string; token: string },
      membership: CollectionMembershipChange[] = [],
    ) => {
      const [first, ...rest] = steps;
      if (inFlight.current || (!first && membership.length === 0)) return;
      inFlight.current = true;
      setApplyError(null);
      setApplying(true);
      try {
        if (!first) {
          // No bulk step to wait for: the membership calls are the whole apply.
          const result = await runMembership(store.domain, store.token, membership);
          if (!result) throw new Error('Collection membership could not be applied.');
          if (result.errors.length > 0) throw new Error(result.errors.join(' '));
          await fetchBulkOperations();
          if (mounted.current) void navigate({ to: '/history' });
          return;
        }
        const op = await startBulkImport(store.domain, store.token, first.mutation, first.jsonl, {
          kind,
          label: first.label,
        });
        if (rest.length > 0 || membership.length > 0)
          queueFollowupImports(op.id, rest.map(toImportStep), { kind, store, membership });
        await fetchBulkOperations();
        // A screen left meanwhile (another store was opened) does not pull the user to the history.
        if (mounted.current) void navigate({ to: '/history' });
      } catch (e) {
        const text = errorText(e);
        console.error(`${logPrefix} startBulkImport failed:`, text);
        if (mounted.current) setApplyError(text);
      } finally {
        inFlight.current = false;
        if (mounted.current) setApplying(false);
      }
    },
    [kind, logPrefix, queueFollowupImports, fetchBulkOperations, navigate],
  );

  const clearApplyError = useCallback(() => setApplyError(null), []);

  return { applying, applyError, clearApplyError, apply };
}
