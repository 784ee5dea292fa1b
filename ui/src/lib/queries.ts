// The cached reads of a store, as queryOptions factories with one key scheme: every key is
// ['store', storeId, …]. A switch of store starts from that store's own entries and never shows
// what another store answered. The token stays out of every key: keys are visible to tooling, the
// id names the store, and a renewed token for the same store must not read the lists again.
import { queryOptions } from '@tanstack/react-query';
import {
  getAccessScopes,
  getCollectionMetafieldDefinitions,
  getProductMetafieldDefinitions,
  getVariantMetafieldDefinitions,
  listMarkets,
  listShopLocales,
  type StoreAuth,
} from './commands';
import { labelMap } from './exportColumns/previewLabels';
import { fetchLiveMetaobjectLabels } from './lookups/metaobjectCache';
import type { MetafieldDefinition } from './models';
import { loadExportQueries } from './storeService';

/** What a store's reads need of it: its id for the key, its domain and token for the call. */
export type StoreRef = StoreAuth & { id: string };

/** The key of one of a store's cached reads; a store given by its id alone, or none (''). */
export function storeKey<const P extends readonly unknown[]>(store: { id: string } | string | null, ...parts: P) {
  const id = typeof store === 'string' ? store : (store?.id ?? '');
  return ['store', id, ...parts] as const;
}

/** Reads that need the token wait until the store has both a domain and a token. */
const connected = (store: StoreAuth) => store.domain !== '' && store.token !== '';

/** The token's access scopes, read again after five minutes. */
export function accessScopesQuery(store: StoreRef) {
  return queryOptions({
    queryKey: storeKey(store, 'accessScopes'),
    queryFn: () => getAccessScopes(store),
    staleTime: 300_000,
    enabled: connected(store),
  });
}

type DefinitionsFetch = (a: StoreAuth) => Promise<MetafieldDefinition[]>;

const DEFINITIONS = {
  product: getProductMetafieldDefinitions,
  variant: getVariantMetafieldDefinitions,
  collection: getCollectionMetafieldDefinitions,
} as const satisfies Record<string, DefinitionsFetch>;

export type MetafieldOwnerKind = keyof typeof DEFINITIONS;

/**
 * The store's metafield definitions of one owner kind, shared by the export, import and
 * collections screens: screens that ask for the same list share one request and one answer.
 */
export function metafieldDefinitionsQuery(kind: MetafieldOwnerKind, store: StoreRef) {
  const fetch = DEFINITIONS[kind];
  return queryOptions({
    queryKey: storeKey(store, 'metafieldDefinitions', kind),
    queryFn: () => fetch(store),
    enabled: connected(store),
  });
}

export function shopLocalesQuery(store: StoreRef) {
  return queryOptions({
    queryKey: storeKey(store, 'shopLocales'),
    queryFn: () => listShopLocales(store),
    staleTime: 60_000,
    enabled: connected(store),
  });
}

export function marketsQuery(store: StoreRef) {
  return queryOptions({
    queryKey: storeKey(store, 'markets'),
    queryFn: () => listMarkets(store),
    staleTime: 300_000,
    enabled: connected(store),
  });
}

/** Every metaobject label of the store, read once when first needed and then kept. */
export function metaobjectLabelsQuery(store: StoreRef, needed: boolean) {
  return queryOptions({
    queryKey: storeKey(store, 'metaobjectLabels'),
    queryFn: async () => labelMap(await fetchLiveMetaobjectLabels(store)),
    enabled: needed,
    staleTime: Infinity,
  });
}

/** The saved filters and column choices of one store and export kind (products unless named). */
export function exportQueriesQuery(storeId: string, namespace: string | undefined) {
  return queryOptions({
    queryKey: storeKey(storeId, 'exportQueries', namespace ?? 'products'),
    queryFn: () => loadExportQueries(storeId, namespace),
    staleTime: 0,
    retry: false,
  });
}
