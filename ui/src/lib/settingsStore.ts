// The settings file "stores.json", reached through the shell's key-value
// store plugin, or local storage when the page runs without the shell.
import { hasBridge, invoke } from './bridge';

export interface SettingsStore {
  get<T = unknown>(key: string): Promise<T | null>;
  set(key: string, value: unknown): Promise<void>;
  delete(key: string): Promise<boolean>;
  save(): Promise<void>;
}

export const SETTINGS_FILE = 'stores.json';

class PluginSettingsStore implements SettingsStore {
  constructor(private readonly rid: number) {}

  async get<T>(key: string): Promise<T | null> {
    const value = await invoke<T | null>('plugin:store|get', { rid: this.rid, key });
    return value ?? null;
  }

  async set(key: string, value: unknown): Promise<void> {
    await invoke('plugin:store|set', { rid: this.rid, key, value });
  }

  async delete(key: string): Promise<boolean> {
    return Boolean(await invoke<boolean>('plugin:store|delete', { rid: this.rid, key }));
  }

  async save(): Promise<void> {
    await invoke('plugin:store|save', { rid: this.rid });
  }
}

/** Local-storage stand-in: values as JSON text under "store_" + key. */
export class LocalSettingsStore implements SettingsStore {
  private static prefix = 'store_';

  get<T>(key: string): Promise<T | null> {
    const raw = window.localStorage.getItem(LocalSettingsStore.prefix + key);
    return Promise.resolve(raw === null ? null : (JSON.parse(raw) as T));
  }

  set(key: string, value: unknown): Promise<void> {
    window.localStorage.setItem(LocalSettingsStore.prefix + key, JSON.stringify(value));
    return Promise.resolve();
  }

  delete(key: string): Promise<boolean> {
    const k = LocalSettingsStore.prefix + key;
    const had = window.localStorage.getItem(k) !== null;
    window.localStorage.removeItem(k);
    return Promise.resolve(had);
  }

  async save(): Promise<void> {}
}

let opened: SettingsStore | null = null;
let opening: Promise<SettingsStore> | null = null;

/**
 * The settings store handle, opened on first use and kept until reload. A
 * failed plugin load keeps nothing, so the next use tries again.
 */
export function getSettingsStore(): Promise<SettingsStore> {
  if (opened) return Promise.resolve(opened);
  if (opening) return opening;
  if (!hasBridge()) {
    console.warn('[storeService] native bridge not found; using the local-storage fallback for settings');
    opened = new LocalSettingsStore();
    return Promise.resolve(opened);
  }
  opening = invoke<number>('plugin:store|load', { path: SETTINGS_FILE })
    .then((rid) => {
      opened = new PluginSettingsStore(rid);
      return opened;
    })
    .finally(() => {
      opening = null;
    });
  return opening;
}

/** Forgets the open handle; for tests that start over within one page. */
export function resetSettingsStoreForTests(): void {
  opened = null;
  opening = null;
}
