// The polled reads of the open store, keyed like every read of a store (lib/queries.ts).
import { queryOptions, skipToken } from '@tanstack/react-query';
import { storeKey } from '@/lib/queries';
import type { StoreRecord } from '@/lib/storeRecord';
import { pollPeriod, type JobEntry } from './jobs';

export const storeQueryKeys = {
  profile: (store: { id: string } | string | null) => storeKey(store, 'profile'),
  jobs: (store: { id: string } | string | null) => storeKey(store, 'bulkOperations'),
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
  return queryOptions({
    queryKey: storeQueryKeys.jobs(store),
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
  return queryOptions({
    queryKey: storeQueryKeys.profile(store),
    queryFn: store ? () => refresh(store) : skipToken,
    ...polled,
    refetchInterval: period,
  });
}
