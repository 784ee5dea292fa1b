import { useQuery } from '@tanstack/react-query';
import { listMarkets, listShopLocales } from '@/lib/commands';

// The token stays out of the cache keys: keys are visible to tooling, and the domain names the store.

export function useShopLocales(domain: string, token: string) {
  // eslint-disable-next-line @tanstack/query/exhaustive-deps
  return useQuery({
    queryKey: ['shopLocales', domain],
    queryFn: () => listShopLocales({ domain, token }),
    staleTime: 60_000,
    enabled: domain !== '' && token !== '',
  });
}

export function useMarkets(domain: string, token: string) {
  // eslint-disable-next-line @tanstack/query/exhaustive-deps
  return useQuery({
    queryKey: ['markets', domain],
    queryFn: () => listMarkets({ domain, token }),
    staleTime: 300_000,
    enabled: domain !== '' && token !== '',
  });
}
