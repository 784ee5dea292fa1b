import { useQuery } from '@tanstack/react-query';
import { getAccessScopes } from '@/lib/commands';

/** The token's access scopes, cached per store domain. */
export function useAccessScopes(domain: string, token: string) {
  // The token stays out of the cache key: keys are visible to tooling, and the domain names the store.
  // eslint-disable-next-line @tanstack/query/exhaustive-deps
  return useQuery({
    queryKey: ['accessScopes', domain],
    queryFn: () => getAccessScopes({ domain, token }),
    staleTime: 300_000,
    enabled: domain !== '' && token !== '',
  });
}
