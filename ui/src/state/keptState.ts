// State that outlives its screen for the life of the window: a screen that is
// left and opened again finds its setup as it was, and work a screen started
// (a file being read, an import being sent) still records its outcome after
// the screen is gone. Nothing here is written to disk; a reload starts afresh.
import { useSyncExternalStore, type Dispatch, type SetStateAction } from 'react';

/** One kept value: read, replaced and watched under its key, with or without a screen showing it. */
export interface KeptCell<T> {
  get: () => T;
  set: Dispatch<SetStateAction<T>>;
  subscribe: (onChange: () => void) => () => void;
}

// Keys are `screen:storeId` or `screen:storeId:name`, so that a removed store's cells can be found.
const cells = new Map<string, KeptCell<unknown>>();

function makeCell<T>(initial: T): KeptCell<T> {
  let value = initial;
  const watchers = new Set<() => void>();
  return {
    get: () => value,
    set: (action) => {
      const next = typeof action === 'function' ? (action as (v: T) => T)(value) : action;
      if (Object.is(next, value)) return;
      value = next;
      for (const w of [...watchers]) w();
    },
    subscribe: (onChange) => {
      watchers.add(onChange);
      return () => watchers.delete(onChange);
    },
  };
}

/** The cell kept under `key`; `initial` gives its value the first time the key is asked for. */
export function keptCell<T>(key: string, initial: () => T): KeptCell<T> {
  let cell = cells.get(key) as KeptCell<T> | undefined;
  if (!cell) {
    cell = makeCell(initial());
    cells.set(key, cell as KeptCell<unknown>);
  }
  return cell;
}

/**
 * Forgets what every screen kept for a store that was removed: a file it held
 * is let go, and the store, if added again, starts afresh.
 */
export function forgetKeptOfStore(storeId: string): void {
  const own = (key: string) => key.endsWith(`:${storeId}`) || key.includes(`:${storeId}:`);
  for (const key of [...cells.keys()]) if (own(key)) cells.delete(key);
}

/** A kept cell's value, drawn again whenever it changes. */
export function useKeptCell<T>(cell: KeptCell<T>): T {
  return useSyncExternalStore(cell.subscribe, cell.get);
}

/**
 * Like useState, but the value last held under `key` is the one a new mount
 * starts with, and a change of `key` (another store) brings that key's value.
 */
export function useKeptState<T>(key: string, initial: () => T): [T, Dispatch<SetStateAction<T>>] {
  const cell = keptCell(key, initial);
  return [useKeptCell(cell), cell.set];
}
