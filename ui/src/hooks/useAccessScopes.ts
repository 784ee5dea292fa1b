import { useQuery } from '@tanstack/react-query';
import { accessScopesQuery, type StoreRef } from '@/lib/queries';

/** The token's access scopes, cached per store. */
export function useAccessScopes(store: StoreRef) {
  return useQuery(accessScopesQuery(store));
}
