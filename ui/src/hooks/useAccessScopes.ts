import { useQuery } from '@tanstack/react-query';
import { getAccessScopes } from '@/lib/commands';

/** The token's access scopes, cached per store domain. */
export function useAccessScopes(domain: string, token: string) {
  return useQuery({
    queryKey: ['accessScopes', domain],
    queryFn: () => getAccessScopes({ domain, token }),
    staleTime: 300_000,
    enabled: domain !== '' && token !== '',
  });
}
