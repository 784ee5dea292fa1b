// State that outlives its screen for the life of the window: a screen that is
// left and opened again finds its setup as it was. Nothing here is written to
// disk; a reload starts afresh.
import { useEffect, useState, type Dispatch, type SetStateAction } from 'react';

const kept = new Map<string, unknown>();

/** Like useState, but the value last held under `key` is the one a new mount starts with. */
export function useKeptState<T>(key: string, initial: () => T): [T, Dispatch<SetStateAction<T>>] {
  const [value, setValue] = useState<T>(() => (kept.has(key) ? (kept.get(key) as T) : initial()));
  useEffect(() => {
    kept.set(key, value);
  }, [key, value]);
  return [value, setValue];
}
