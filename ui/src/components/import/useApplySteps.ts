import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useNavigate } from '@tanstack/react-router';
import { useCallback, useMemo } from 'react';
import { errorText } from '@/lib/errors';
import { toImportStep, type PlannedStep } from '@/lib/import/steps';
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
}

/**
 * Apply: the first step starts at once, the rest wait in the follow-on queue
 * behind it, with the same kind and the same store. A second press while a
 * start is under way does nothing.
 */
export function useApplySteps(store: ApplyStore, kind: string, logPrefix: string) {
  const { queueFollowupImports, fetchBulkOperations } = useJobActions();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const mutationKey = useMemo(() => storeKey(store, 'apply', kind), [store, kind]);
  const { mutate, reset, isPending, error } = useMutation({
    mutationKey,
    mutationFn: async ({ first, rest, membership }: ApplyInput) => {
      const { domain, token } = store;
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
        if (rest.length > 0 || membership.length > 0)
          queueFollowupImports(op.id, rest.map(toImportStep), { kind, store: { domain, token }, membership });
      }
      await fetchBulkOperations();
    },
    onError: (e) => console.error(`${logPrefix} startBulkImport failed:`, errorText(e)),
  });

  const apply = useCallback(
    (steps: PlannedStep[], membership: CollectionMembershipChange[] = []) => {
      const [first, ...rest] = steps;
      // The cache knows of a start at once, before the screen has drawn its button disabled.
      if (queryClient.isMutating({ mutationKey }) > 0 || (!first && membership.length === 0)) return;
      // Called per start, so a screen left meanwhile (another store was opened) does not pull the
      // user to the history.
      mutate({ first, rest, membership }, { onSuccess: () => void navigate({ to: '/history' }) });
    },
    [mutationKey, mutate, navigate, queryClient],
  );

  const clearApplyError = useCallback(() => {
    if (error) reset();
  }, [error, reset]);

  return { applying: isPending, applyError: error ? errorText(error) : null, clearApplyError, apply };
}
