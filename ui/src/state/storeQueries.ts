// The polled reads of the open store. Their cache keys carry the store's id,
// so a switch starts from that store's own entry (or none) and never shows
// what another store answered; the token stays out of the keys.
import { queryOptions, skipToken } from '@tanstack/react-query';
import type { StoreRecord } from '@/lib/storeRecord';
import { pollPeriod, type JobEntry } from './jobs';

export const storeQueryKeys = {
  profile: (storeId: string) => ['store', storeId, 'profile'] as const,
  jobs: (storeId: string) => ['store', storeId, 'bulkOperations'] as const,
};

/**
 * Polling as the bridge needs it: every answer is fresh (staleTime 0), a
 * failure waits for the next tick instead of a retry, the timer keeps running
 * while the window is hidden, and the browser's idea of being online does not
 * matter because the native side makes the calls.
 */
const polled = {
  staleTime: 0,
  retry: false,
  refetchIntervalInBackground: true,
  refetchOnWindowFocus: false,
  refetchOnReconnect: false,
  networkMode: 'always',
} as const;

/** The job list polls every 10 s while any of its operations is Created or Running, else every 60 s. */
export function jobListQuery(store: StoreRecord | null, fetchList: (store: StoreRecord) => Promise<JobEntry[]>) {
  // eslint-disable-next-line @tanstack/query/exhaustive-deps -- the id names the store; the token stays out of the key
  return queryOptions({
    queryKey: storeQueryKeys.jobs(store?.id ?? ''),
    queryFn: store ? () => fetchList(store) : skipToken,
    ...polled,
    refetchInterval: (query) => pollPeriod(query.state.data ?? []),
  });
}

/** The profile read's data is the time of its success. */
export function profileQuery(
  store: StoreRecord | null,
  refresh: (store: StoreRecord) => Promise<number>,
  period: number,
) {
  // eslint-disable-next-line @tanstack/query/exhaustive-deps -- the id names the store; the token stays out of the key
  return queryOptions({
    queryKey: storeQueryKeys.profile(store?.id ?? ''),
    queryFn: store ? () => refresh(store) : skipToken,
    ...polled,
    refetchInterval: period,
  });
}
