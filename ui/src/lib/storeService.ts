// Persistence of store records, the current store and saved export queries in
// "stores.json". Tokens never go to that file: they live in the credential
// store behind the token commands and in memory.
import { deleteToken, loadAllTokens, saveToken } from './commands';
import type { StoreDetails } from './models';
import { getSettingsStore } from './settingsStore';
import { gradientFor, storeInitials, withoutToken, type StoreRecord } from './storeRecord';

export { getSettingsStore } from './settingsStore';

export interface SavedQuery {
  id: string;
  name: string;
  query: unknown;
  columns: string[];
}

const STORES_KEY = 'stores';
const CURRENT_KEY = 'currentStoreId';

type StoredRecord = Omit<StoreRecord, 'token'> & { token?: unknown };

/**
 * Reads "stores" and attaches the tokens. Fails when the file or the key
 * cannot be read, so that writers never mistake an unreadable list for an
 * empty one.
 */
async function readStores(): Promise<StoreRecord[]> {
  const settings = await getSettingsStore();
  const stored = await settings.get<StoredRecord[]>(STORES_KEY);
  if (stored === null) return [];
  if (!Array.isArray(stored)) throw new Error('"stores" is not a list');
  if (stored.length === 0) return [];
  let tokens: Record<string, string> = {};
  try {
    tokens = (await loadAllTokens()) ?? {};
  } catch {
    // Without the credential store every token stays empty; the store's
    // commands then fail and the global state handles that.
  }
  return stored.map((r) => {
    const token = typeof tokens[r.id] === 'string' ? tokens[r.id] : '';
    return { ...r, token } as StoreRecord;
  });
}

export async function loadStores(): Promise<StoreRecord[]> {
  try {
    return await readStores();
  } catch (e) {
    console.error('[storeService] Failed to load stores from the settings store:', e);
    return [];
  }
}

export async function saveStores(stores: StoreRecord[]): Promise<void> {
  try {
    const settings = await getSettingsStore();
    await settings.set(STORES_KEY, stores.map(withoutToken));
    await settings.save();
  } catch (e) {
    console.error('Failed to save stores list:', e);
  }
}

export async function loadCurrentStoreId(): Promise<string | null> {
  try {
    const settings = await getSettingsStore();
    const id = await settings.get<unknown>(CURRENT_KEY);
    return typeof id === 'string' && id !== '' ? id : null;
  } catch (e) {
    console.error('Failed to load current store ID:', e);
    return null;
  }
}

export async function saveCurrentStoreId(id: string | null): Promise<void> {
  try {
    const settings = await getSettingsStore();
    if (id) await settings.set(CURRENT_KEY, id);
    else await settings.delete(CURRENT_KEY);
    await settings.save();
  } catch (e) {
    console.error('Failed to save current store ID:', e);
  }
}

/**
 * Adds a store that verify_store has just confirmed, replacing an earlier
 * record of the same domain. Fails, writing nothing, when the token cannot be
 * stored or when the stored list cannot be read (writing then would wipe the
 * other stores).
 */
export async function addStore(details: StoreDetails): Promise<StoreRecord> {
  const existing = (await readStores()).filter((r) => r.domain !== details.domain);
  const record: StoreRecord = {
    ...details,
    initials: storeInitials(details.name),
    grad: gradientFor(existing.length),
  };
  if (record.token !== '') await saveToken(record.id, record.token);
  await saveStores([...existing, record]);
  await saveCurrentStoreId(record.id);
  return record;
}

/**
 * Removes a store's record and token. When the stored list cannot be read
 * nothing is changed, so the other stores are not wiped; the result then is
 * false.
 */
export async function removeStoreRecord(storeId: string): Promise<boolean> {
  let stores: StoreRecord[];
  try {
    stores = await readStores();
  } catch (e) {
    console.error('[storeService] could not read stores; nothing removed:', e);
    return false;
  }
  const remaining = stores.filter((r) => r.id !== storeId);
  await saveStores(remaining);
  try {
    await deleteToken(storeId);
  } catch (e) {
    console.warn('[storeService] could not delete keychain entry:', e);
  }
  if ((await loadCurrentStoreId()) === storeId) {
    await saveCurrentStoreId(remaining[0]?.id ?? null);
  }
  return true;
}

export function exportQueriesKey(storeId: string, namespace?: string): string {
  if (namespace && namespace !== 'products') return `exportQueries_${namespace}_${storeId}`;
  return `exportQueries_${storeId}`;
}

export async function loadExportQueries(storeId: string, namespace?: string): Promise<SavedQuery[]> {
  try {
    const settings = await getSettingsStore();
    const list = await settings.get<SavedQuery[]>(exportQueriesKey(storeId, namespace));
    return Array.isArray(list) ? list : [];
  } catch {
    return [];
  }
}

export async function saveExportQueries(storeId: string, queries: SavedQuery[], namespace?: string): Promise<void> {
  try {
    const settings = await getSettingsStore();
    await settings.set(exportQueriesKey(storeId, namespace), queries);
    await settings.save();
  } catch (e) {
    console.error('Failed to save export queries:', e);
  }
}

export { storeInitials };

export const storeService = {
  getSettingsStore,
  loadStores,
  saveStores,
  loadCurrentStoreId,
  saveCurrentStoreId,
  addStore,
  removeStoreRecord,
  exportQueriesKey,
  loadExportQueries,
  saveExportQueries,
  storeInitials,
};
