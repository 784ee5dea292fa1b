// State that outlives its screen for the life of the window: a screen that is
// left and opened again finds its setup as it was. Nothing here is written to
// disk; a reload starts afresh.
import { useCallback, useEffect, useState, type Dispatch, type SetStateAction } from 'react';

const kept = new Map<string, unknown>();

const held = <T>(key: string, initial: () => T): T => (kept.has(key) ? (kept.get(key) as T) : initial());

/**
 * Like useState, but the value last held under `key` is the one a new mount
 * starts with, and a change of `key` (another store) brings that key's value.
 */
export function useKeptState<T>(key: string, initial: () => T): [T, Dispatch<SetStateAction<T>>] {
  const [state, setState] = useState(() => ({ key, value: held(key, initial) }));
  let current = state;
  if (state.key !== key) {
    // Adjusting state to a new key while rendering, before the old key's value is shown with it.
    current = { key, value: held(key, initial) };
    setState(current);
  }
  useEffect(() => {
    kept.set(current.key, current.value);
  }, [current.key, current.value]);
  const set = useCallback<Dispatch<SetStateAction<T>>>(
    (action) =>
      setState((prev) => ({
        key: prev.key,
        value: typeof action === 'function' ? (action as (v: T) => T)(prev.value) : action,
      })),
    [],
  );
  return [current.value, set];
}
