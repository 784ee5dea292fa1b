import { QueryClient, QueryObserver } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fetchAccessScopes } from './accessScopes';
import { metafieldDefinitionsQuery, type MetafieldOwnerKind } from '@/lib/queries';
import { fetchLiveMetaobjectLabels } from './metaobjectCache';

type Handler = (args: Record<string, unknown>) => unknown;

/** The native side: scripted answers per command; a thrown text becomes the command's failure. */
class Native {
  calls: { cmd: string; args: Record<string, unknown> }[] = [];
  handlers: Record<string, Handler> = {};

  async postMessage(message: string): Promise<string> {
    const { cmd, args } = JSON.parse(message) as { cmd: string; args: Record<string, unknown> };
    this.calls.push({ cmd, args });
    const h = this.handlers[cmd];
    if (!h) return JSON.stringify({ ok: false, error: `unknown ${cmd}` });
    try {
      return JSON.stringify({ ok: true, value: await h(args) });
    } catch (e) {
      return JSON.stringify({ ok: false, error: String(e) });
    }
  }

  count(cmd: string) {
    return this.calls.filter((c) => c.cmd === cmd).length;
  }
}

let native: Native;
const auth = { domain: 'a.myshopify.com', token: 'tok-a' };

beforeEach(() => {
  native = new Native();
  const postMessage = (m: string) => native.postMessage(m);
  vi.stubGlobal('window', { webkit: { messageHandlers: { velmorada: { postMessage } } } });
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('fetchLiveMetaobjectLabels', () => {
  const entries: Record<string, { id: string; handle: string; displayName: string; type: string }[]> = {
    colour: [
      { id: 'gid://shopify/Metaobject/1', handle: 'red', displayName: 'Red', type: 'colour' },
      { id: 'gid://shopify/Metaobject/2', handle: 'red-2', displayName: 'Red', type: 'colour' },
    ],
    fabric: [{ id: 'gid://shopify/Metaobject/3', handle: 'wool', displayName: 'Wool', type: 'fabric' }],
    size: [{ id: 'gid://shopify/Metaobject/4', handle: 'xl', displayName: 'XL', type: 'size' }],
  };

  it.each([
    { name: 'no definitions', types: [], failing: [], labels: [], warnings: [] },
    {
      name: 'the middle definition fails',
      types: ['colour', 'fabric', 'size'],
      failing: ['fabric'],
      labels: ['1 Red red', '2 Red red-2', '4 XL xl'],
      warnings: ['[metaobjectCache] live fetch failed for type fabric; skipping'],
    },
    {
      name: 'definition order, entries in order, equal labels kept',
      types: ['size', 'colour'],
      failing: [],
      labels: ['4 XL xl', '1 Red red', '2 Red red-2'],
      warnings: [],
    },
  ])('$name', async ({ types, failing, labels, warnings }) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    let inFlight = 0;
    let mostInFlight = 0;
    native.handlers.list_metaobject_definitions = () =>
      types.map((type, i) => ({
        id: `gid://shopify/MetaobjectDefinition/${i}`,
        type,
        name: type,
        metaobjectsCount: 1,
      }));
    native.handlers.fetch_metaobjects = async ({ typeName }) => {
      inFlight += 1;
      mostInFlight = Math.max(mostInFlight, inFlight);
      await new Promise((r) => setTimeout(r, 5));
      inFlight -= 1;
      if (failing.includes(typeName as string)) throw `Shopify API error: no access to ${typeName as string}`;
      return entries[typeName as string];
    };
    const failed: string[] = [];
    const rows = await fetchLiveMetaobjectLabels(auth, (type, e) => failed.push(`${type}: ${String(e)}`));
    expect(failed).toEqual(failing.map((type) => `${type}: Shopify API error: no access to ${type}`));
    expect(rows.map((r) => `${r.gid.split('/').pop()} ${r.displayName} ${r.handle}`)).toEqual(labels);
    expect(native.count('list_metaobject_definitions')).toBe(1);
    expect(native.calls.filter((c) => c.cmd === 'fetch_metaobjects').map((c) => c.args)).toEqual(
      types.map((typeName) => ({ ...auth, typeName })),
    );
    expect(warn.mock.calls.map((c): unknown => c[0])).toEqual(warnings);
    expect(mostInFlight).toBeLessThanOrEqual(1);
  });

  it('fails with the listing failure text', async () => {
    native.handlers.list_metaobject_definitions = () => {
      throw 'Shopify API error: 401';
    };
    await expect(fetchLiveMetaobjectLabels(auth)).rejects.toBe('Shopify API error: 401');
    expect(native.count('fetch_metaobjects')).toBe(0);
  });
});

describe('fetchAccessScopes', () => {
  it('asks the store on every call and rejects with the command text', async () => {
    native.handlers.get_access_scopes = () => ['read_products', 'write_products'];
    expect(await fetchAccessScopes(auth)).toEqual(['read_products', 'write_products']);
    expect(await fetchAccessScopes(auth)).toEqual(['read_products', 'write_products']);
    expect(native.calls).toEqual([
      { cmd: 'get_access_scopes', args: auth },
      { cmd: 'get_access_scopes', args: auth },
    ]);
    native.handlers.get_access_scopes = () => {
      throw 'Network error: timed out';
    };
    await expect(fetchAccessScopes(auth)).rejects.toBe('Network error: timed out');
  });
});

describe('metafield definition queries', () => {
  const commands: Record<MetafieldOwnerKind, string> = {
    product: 'get_product_metafield_definitions',
    variant: 'get_variant_metafield_definitions',
    collection: 'get_collection_metafield_definitions',
  };
  const definition = {
    id: 'gid://shopify/MetafieldDefinition/1',
    namespace: 'custom',
    key: 'colour',
    name: 'Colour',
    type: 'single_line_text_field',
  };

  // The application's query defaults, with retries immediate so that a failure settles quickly.
  const client = () =>
    new QueryClient({
      defaultOptions: { queries: { staleTime: 300_000, retry: 1, retryDelay: 0, refetchOnWindowFocus: false } },
    });

  /** Mounts an observer the way a screen's hook does and waits until its query settles. */
  async function settle(qc: QueryClient, kind: MetafieldOwnerKind, domain: string, token: string) {
    const observer = new QueryObserver(qc, metafieldDefinitionsQuery(kind, { id: domain, domain, token }));
    const unsubscribe = observer.subscribe(() => {});
    await vi.waitFor(() => expect(observer.getCurrentResult().fetchStatus).toBe('idle'));
    const result = observer.getCurrentResult();
    unsubscribe();
    return result;
  }

  beforeEach(() => {
    for (const cmd of Object.values(commands)) native.handlers[cmd] = () => [definition];
  });

  it.each(Object.keys(commands) as MetafieldOwnerKind[])(
    '%s: one command per store, token outside the key',
    async (kind) => {
      const qc = client();
      const first = await settle(qc, kind, 'a.myshopify.com', 'tok-a');
      expect(first.data).toEqual([definition]);
      // Coming back within five minutes, or with a renewed token, reads the cache.
      await settle(qc, kind, 'a.myshopify.com', 'tok-a');
      await settle(qc, kind, 'a.myshopify.com', 'tok-renewed');
      expect(native.calls).toEqual([{ cmd: commands[kind], args: { domain: 'a.myshopify.com', token: 'tok-a' } }]);
      // Another store is another list.
      await settle(qc, kind, 'b.myshopify.com', 'tok-b');
      expect(native.calls.at(-1)).toEqual({ cmd: commands[kind], args: { domain: 'b.myshopify.com', token: 'tok-b' } });
    },
  );

  it.each([
    { domain: '', token: 'tok-a' },
    { domain: 'a.myshopify.com', token: '' },
  ])('stays idle without domain or token ($domain/$token)', async ({ domain, token }) => {
    const result = await settle(client(), 'product', domain, token);
    expect(result.data).toBeUndefined();
    expect(native.calls).toEqual([]);
  });

  it('the three kinds are separate lists', async () => {
    const qc = client();
    for (const kind of Object.keys(commands) as MetafieldOwnerKind[])
      await settle(qc, kind, 'a.myshopify.com', 'tok-a');
    expect(native.calls.map((c) => c.cmd)).toEqual(Object.values(commands));
  });

  it('a failure is retried once, then reported', async () => {
    native.handlers.get_product_metafield_definitions = () => {
      throw 'Shopify API error: 503';
    };
    const result = await settle(client(), 'product', 'a.myshopify.com', 'tok-a');
    expect(result.status).toBe('error');
    expect(result.error).toBe('Shopify API error: 503');
    expect(native.count('get_product_metafield_definitions')).toBe(2);
  });
});
