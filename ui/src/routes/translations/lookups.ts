import { useQuery } from '@tanstack/react-query';
import { marketsQuery, shopLocalesQuery, type StoreRef } from '@/lib/queries';

export function useShopLocales(store: StoreRef) {
  return useQuery(shopLocalesQuery(store));
}

export function useMarkets(store: StoreRef) {
  return useQuery(marketsQuery(store));
}
