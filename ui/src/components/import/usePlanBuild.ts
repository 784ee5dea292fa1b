import { useEffect, useRef, useState } from 'react';
import { errorText } from '@/lib/errors';
import { LatestOnly, type Outcome } from '@/lib/import/latestOnly';
import { nextTurn } from '@/lib/nextTurn';

export interface PlanBuildState<P> {
  plan: P | null;
  error: string | null;
  building: boolean;
}

/**
 * Builds a plan whenever `input` changes (a new object), one build at a time,
 * the newest input winning; `null` input clears the plan. The previous plan
 * stays on screen while a new one is built.
 */
export function usePlanBuild<I, P>(input: I | null, build: (input: I) => Promise<P>): PlanBuildState<P> {
  const [state, setState] = useState<PlanBuildState<P>>({ plan: null, error: null, building: false });
  const buildRef = useRef(build);
  // Declared before the request effect, so a request always runs the newest build function.
  useEffect(() => {
    buildRef.current = build;
  });
  const [runner] = useState(
    () =>
      new LatestOnly<I, P>(
        // On a turn of its own: the render that asked for the build (a file just read, the
        // screen's first drawing of it) and the build's own work on the file's rows would
        // otherwise hold the page's thread in one go.
        async (i) => {
          await nextTurn();
          return buildRef.current(i);
        },
        (outcome: Outcome<P>) =>
          setState((s) =>
            outcome.ok
              ? { ...s, plan: outcome.value, error: null }
              : { ...s, plan: null, error: errorText(outcome.error) },
          ),
        (building) => setState((s) => ({ ...s, building })),
      ),
  );

  useEffect(() => {
    if (input === null) {
      runner.cancel();
      setState({ plan: null, error: null, building: false });
      return;
    }
    setState((s) => ({ ...s, error: null }));
    runner.request(input);
  }, [input, runner]);

  useEffect(() => () => runner.cancel(), [runner]);

  return state;
}
