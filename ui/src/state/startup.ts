// What the interface reads once when it opens: the stores, the one that was
// open last, and the look settings.
import type { StoreRecord } from '@/lib/storeRecord';
import { getSettingsStore, loadCurrentStoreId, loadStores, saveCurrentStoreId } from '@/lib/storeService';
import type { AuthStep } from './connectFlow';
import type { Look } from './lookSettings';

export interface Startup {
  stores: StoreRecord[];
  /** The store to open, when the stored current id names one. */
  current: StoreRecord | null;
  /** The connect screen's view when no store opens. */
  step: AuthStep | null;
  look: Partial<Look>;
}

/**
 * Never fails: a failure part-way logs "Initialization failed:" and keeps
 * what was read before it, with no store open and the connect form shown.
 */
export async function readStartup(): Promise<Startup> {
  const result: Startup = { stores: [], current: null, step: null, look: {} };
  try {
    const loaded = await loadStores();
    const storedId = await loadCurrentStoreId();
    result.stores = loaded;
    const settings = await getSettingsStore();
    const theme = await settings.get<unknown>('theme');
    if (theme === 'dark') result.look.dark = true;
    else if (theme === 'light') result.look.dark = false;
    const accent = await settings.get<unknown>('accent');
    if (typeof accent === 'string' && accent !== '') result.look.accent = accent;
    const density = await settings.get<unknown>('density');
    if (density === 'comfortable' || density === 'compact') result.look.density = density;
    const record = storedId ? loaded.find((r) => r.id === storedId) : undefined;
    if (record) {
      result.current = record;
    } else if (loaded.length > 0) {
      if (storedId) await saveCurrentStoreId(null);
      result.step = 'select';
    } else {
      result.step = 'connect';
    }
  } catch (e) {
    console.error('Initialization failed:', e);
    result.current = null;
    result.step = 'connect';
  }
  return result;
}

let early: Promise<Startup> | null = null;

/**
 * Starts the start-up reads before the rest of the interface has loaded
 * (the page's small entry calls it), so that the bridge answers
 * while the larger script is still being read.
 */
export function beginStartup(): void {
  early ??= readStartup();
}

/**
 * The start-up reads for the one that fills the state: those begun early
 * when there are any, handed over once, else a fresh read.
 */
export function takeStartup(): Promise<Startup> {
  const reads = early ?? readStartup();
  early = null;
  return reads;
}
