// The store's metafield definitions by owner type, shared by the export, import and collections
// screens through the query cache: one key per kind and domain, so screens that ask for the same
// list share one request and one cached answer.
import { queryOptions, useQuery } from '@tanstack/react-query';
import {
  getCollectionMetafieldDefinitions,
  getProductMetafieldDefinitions,
  getVariantMetafieldDefinitions,
  type StoreAuth,
} from '@/lib/commands';
import type { MetafieldDefinition } from '@/lib/models';

type Fetch = (a: StoreAuth) => Promise<MetafieldDefinition[]>;

const KINDS = {
  product: ['product-metafield-definitions', getProductMetafieldDefinitions],
  variant: ['variant-metafield-definitions', getVariantMetafieldDefinitions],
  collection: ['collection-metafield-definitions', getCollectionMetafieldDefinitions],
} as const satisfies Record<string, readonly [string, Fetch]>;

export type MetafieldOwnerKind = keyof typeof KINDS;

/**
 * The cached query of one kind of definitions. The token stays out of the key: the domain names
 * the store, and a renewed token for the same store must not fetch the list again.
 */
export function metafieldDefinitionsQuery(kind: MetafieldOwnerKind, domain: string, token: string) {
  const [name, fetch] = KINDS[kind];
  // eslint-disable-next-line @tanstack/query/exhaustive-deps
  return queryOptions({
    queryKey: [name, domain],
    queryFn: () => fetch({ domain, token }),
    enabled: domain !== '' && token !== '',
  });
}

export function useProductMetafieldDefinitions(domain: string, token: string) {
  return useQuery(metafieldDefinitionsQuery('product', domain, token));
}

export function useVariantMetafieldDefinitions(domain: string, token: string) {
  return useQuery(metafieldDefinitionsQuery('variant', domain, token));
}

export function useCollectionMetafieldDefinitions(domain: string, token: string) {
  return useQuery(metafieldDefinitionsQuery('collection', domain, token));
}
