// The store's metafield definitions by owner kind, through the query cache (lib/queries.ts).
import { useQuery } from '@tanstack/react-query';
import { metafieldDefinitionsQuery, type StoreRef } from '@/lib/queries';

export function useProductMetafieldDefinitions(store: StoreRef) {
  return useQuery(metafieldDefinitionsQuery('product', store));
}

export function useVariantMetafieldDefinitions(store: StoreRef) {
  return useQuery(metafieldDefinitionsQuery('variant', store));
}

export function useCollectionMetafieldDefinitions(store: StoreRef) {
  return useQuery(metafieldDefinitionsQuery('collection', store));
}
