import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from './bridge';
import type { StoreDetails } from './models';
import { resetSettingsStoreForTests } from './settingsStore';
import { STORE_GRADIENTS } from './storeRecord';
import {
  addStore,
  exportQueriesKey,
  loadExportQueries,
  loadStores,
  removeStoreRecord,
  saveExportQueries,
  saveStores,
} from './storeService';

type Handler = (args: Record<string, unknown>) => unknown;

/** The native side: a settings file, a token map and failure switches. */
class Native {
  file: Record<string, unknown> = {};
  saved: Record<string, unknown> = {};
  tokens: Record<string, string> = {};
  calls: { cmd: string; args: Record<string, unknown> }[] = [];
  fail = new Map<string, string>();
  handlers: Record<string, Handler> = {
    'plugin:store|load': () => 3,
    'plugin:store|get': ({ key }) => structuredClone(this.file[key as string] ?? null),
    'plugin:store|set': ({ key, value }) => {
      this.file[key as string] = structuredClone(value);
      return null;
    },
    'plugin:store|delete': ({ key }) => delete this.file[key as string],
    'plugin:store|save': () => {
      this.saved = structuredClone(this.file);
      return null;
    },
    load_all_tokens: () => ({ ...this.tokens }),
    save_token: ({ storeId, token }) => {
      this.tokens[storeId as string] = token as string;
      return null;
    },
    delete_token: ({ storeId }) => {
      delete this.tokens[storeId as string];
      return null;
    },
  };

  postMessage(message: string): Promise<string> {
    const { cmd, args } = JSON.parse(message) as { cmd: string; args: Record<string, unknown> };
    this.calls.push({ cmd, args });
    const failure = this.fail.get(cmd) ?? this.fail.get(`${cmd}:${String(args.key)}`);
    if (failure) return Promise.resolve(JSON.stringify({ ok: false, error: failure }));
    const h = this.handlers[cmd];
    if (!h) return Promise.resolve(JSON.stringify({ ok: false, error: `unknown ${cmd}` }));
    return Promise.resolve(JSON.stringify({ ok: true, value: h(args) }));
  }

  count(cmd: string) {
    return this.calls.filter((c) => c.cmd === cmd).length;
  }
}

let native: Native;

beforeEach(() => {
  native = new Native();
  const postMessage = (m: string) => native.postMessage(m);
  vi.stubGlobal('window', { webkit: { messageHandlers: { velmorada: { postMessage } } } });
  resetSettingsStoreForTests();
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const details = (host: string, over: Partial<StoreDetails> = {}): StoreDetails => ({
  id: `${host}.myshopify.com`,
  name: `${host} shop`,
  domain: `${host}.myshopify.com`,
  primaryDomain: null,
  plan: 'Basic',
  products: '1,000',
  variants: '2,000',
  currency: 'EUR',
  token: `tok-${host}`,
  description: null,
  ownerName: null,
  ...over,
});

describe('bridge', () => {
  it('resolves with the value and rejects with the bare error text', async () => {
    expect(await invoke('load_all_tokens')).toEqual({});
    expect(native.calls[0]).toEqual({ cmd: 'load_all_tokens', args: {} });
    native.fail.set('load_all_tokens', 'Keychain error: no session');
    await expect(invoke('load_all_tokens', {})).rejects.toBe('Keychain error: no session');
  });

  it('rejects without the native handler', async () => {
    vi.stubGlobal('window', {});
    await expect(invoke('verify_store', {})).rejects.toMatch(/bridge unavailable/);
  });
});

describe('storeService', () => {
  it('starts with no stores and no token read when the file has no "stores"', async () => {
    expect(await loadStores()).toEqual([]);
    expect(native.count('load_all_tokens')).toBe(0);
  });

  it('attaches tokens, empty when missing or unreadable', async () => {
    await addStore(details('a'));
    await addStore(details('b'));
    delete native.tokens['b.myshopify.com'];
    expect((await loadStores()).map((s) => s.token)).toEqual(['tok-a', '']);
    native.fail.set('load_all_tokens', 'Keychain error: locked');
    expect((await loadStores()).map((s) => s.token)).toEqual(['', '']);
  });

  it('adds stores with colour pairs by position and replaces a reconnected domain at the end', async () => {
    for (const h of ['a', 'b', 'c', 'd', 'e']) await addStore(details(h));
    const stored = native.saved.stores as { id: string; grad: string[] }[];
    expect(stored.map((s) => s.grad)).toEqual([0, 1, 2, 3, 0].map((i) => STORE_GRADIENTS[i]));
    const again = await addStore(details('b', { name: 'Bee Again', token: 'tok-b2' }));
    expect(again.initials).toBe('BA');
    expect(again.grad).toEqual(STORE_GRADIENTS[0]);
    const ids = (native.saved.stores as { id: string }[]).map((s) => s.id);
    expect(ids).toEqual(['a', 'c', 'd', 'e', 'b'].map((h) => `${h}.myshopify.com`));
    expect(native.saved.currentStoreId).toBe('b.myshopify.com');
    expect(native.tokens['b.myshopify.com']).toBe('tok-b2');
  });

  it('never writes a token into the settings file', async () => {
    const a = await addStore(details('a'));
    await saveStores([{ ...a, products: '9' }]);
    expect(JSON.stringify(native.saved)).not.toContain('token');
    expect(JSON.stringify(native.saved)).not.toContain('tok-a');
  });

  it('fails adding, writing nothing, when the token cannot be stored', async () => {
    native.fail.set('save_token', 'Could not write keychain: denied');
    await expect(addStore(details('a'))).rejects.toBe('Could not write keychain: denied');
    expect(native.saved).toEqual({});
  });

  it('fails adding, writing nothing, when the stored list cannot be read', async () => {
    await addStore(details('a'));
    const before = structuredClone(native.saved);
    native.fail.set('plugin:store|get:stores', 'file unreadable');
    await expect(addStore(details('b'))).rejects.toBe('file unreadable');
    expect(native.saved).toEqual(before);
    expect(native.tokens['b.myshopify.com']).toBeUndefined();
  });

  it('removes a store, moving the current id to the first remaining store or deleting it', async () => {
    for (const h of ['a', 'b']) await addStore(details(h));
    await removeStoreRecord('b.myshopify.com');
    expect(native.saved.currentStoreId).toBe('a.myshopify.com');
    expect(native.tokens['b.myshopify.com']).toBeUndefined();
    await removeStoreRecord('a.myshopify.com');
    expect(native.saved).toEqual({ stores: [] });
  });

  it('removes the record even when its token cannot be deleted', async () => {
    await addStore(details('a'));
    native.fail.set('delete_token', 'Could not delete keychain entry: busy');
    await removeStoreRecord('a.myshopify.com');
    expect(native.saved.stores).toEqual([]);
    expect(console.warn).toHaveBeenCalledWith(
      '[storeService] could not delete keychain entry:',
      'Could not delete keychain entry: busy',
    );
  });

  it('changes nothing on removal when the stored list cannot be read', async () => {
    for (const h of ['a', 'b']) await addStore(details(h));
    const before = structuredClone(native.saved);
    native.fail.set('plugin:store|get:stores', 'file unreadable');
    await removeStoreRecord('b.myshopify.com');
    expect(native.saved).toEqual(before);
    expect(native.tokens['b.myshopify.com']).toBe('tok-b');
  });

  it('keeps saved queries of the two export kinds under separate keys', async () => {
    const q = (name: string) => ({ id: name, name, query: { combinator: 'and', rules: [] }, columns: ['title'] });
    expect([exportQueriesKey('s'), exportQueriesKey('s', 'products'), exportQueriesKey('s', 'collections')]).toEqual([
      'exportQueries_s',
      'exportQueries_s',
      'exportQueries_collections_s',
    ]);
    await saveExportQueries('s', [q('p')]);
    await saveExportQueries('s', [q('c')], 'collections');
    expect(await loadExportQueries('s')).toEqual([q('p')]);
    expect(await loadExportQueries('s', 'collections')).toEqual([q('c')]);
    expect(await loadExportQueries('other')).toEqual([]);
  });

  it('falls back to local storage under "store_" keys without the native bridge', async () => {
    const storage = new Map<string, string>();
    vi.stubGlobal('window', {
      localStorage: {
        getItem: (k: string) => storage.get(k) ?? null,
        setItem: (k: string, v: string) => storage.set(k, v),
        removeItem: (k: string) => storage.delete(k),
      },
    });
    resetSettingsStoreForTests();
    await saveStores([{ ...details('a'), initials: 'A', grad: ['x', 'y'] }]);
    expect((JSON.parse(storage.get('store_stores')!) as { id: string }[])[0]?.id).toBe('a.myshopify.com');
    expect(storage.get('store_stores')).not.toContain('token');
    // No credential store there: every token is empty.
    expect((await loadStores()).map((s) => s.token)).toEqual(['']);
  });
});
