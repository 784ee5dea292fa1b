// The open store's profile, polled with the job list: each answer refreshes
// the record (figures, plan, owner) and tells the status bar when the store
// last answered, or that the last attempt failed.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { createContext, useCallback, useContext, useEffect, useMemo, type ReactNode } from 'react';
import { verifyStore } from '@/lib/commands';
import { errorText } from '@/lib/errors';
import type { StoreDetails } from '@/lib/models';
import type { StoreRecord } from '@/lib/storeRecord';
import { isRejectedTokenError } from './apiError';
import { FAST_POLL_MS, SLOW_POLL_MS } from './jobs';
import { useJobs } from './jobList';
import { isSameSession, mergeProfile } from './storeProfile';
import { profileQuery, storeQueryKeys } from './storeQueries';
import { useActiveStore, useStores, useStoreSession } from './stores';
import { usePollNow } from './usePollNow';

export interface StoreStatus {
  /** When the open store's profile was last refreshed; null before the first answer. */
  lastSyncedTime: number | null;
  /** The last profile refresh of the open store failed: when, and why. Null after a success. */
  refreshFailure: { time: number; error: string } | null;
  /** Refreshes the profile now; true when it succeeded. */
  refreshCurrentStore: () => Promise<boolean>;
  /** Disconnects the open store when the error shows that the store rejected its token. */
  handleApiError: (err: unknown) => void;
}

const StoreStatusContext = createContext<StoreStatus | null>(null);

export function StoreStatusProvider({ children }: { children: ReactNode }) {
  const queryClient = useQueryClient();
  const session = useStoreSession();
  const store = useActiveStore();
  const { disconnectStore } = useStores();
  const { active } = useJobs();

  const handleApiError = useCallback(
    (err: unknown) => {
      if (isRejectedTokenError(err)) disconnectStore();
    },
    [disconnectStore],
  );

  const refresh = useCallback(
    async (sent: StoreRecord): Promise<number> => {
      console.log('[refreshCurrentStore] → invoking verify_store', {
        id: sent.id,
        domain: sent.domain,
        products: sent.products,
        variants: sent.variants,
      });
      let details: StoreDetails;
      try {
        details = await verifyStore(sent);
      } catch (e) {
        // A failure that arrives after the store changed says nothing about
        // the store now open.
        if (isSameSession(session.currentNow(), sent)) {
          console.error('[refreshCurrentStore] ✗ failed:', e);
          handleApiError(e);
        }
        throw e;
      }
      const time = Date.now();
      const base = session.currentNow();
      if (!base || !isSameSession(base, sent)) return time;
      const { token: _token, ...shown } = details;
      console.log('[refreshCurrentStore] ✓ latestDetails', shown);
      const merged = mergeProfile(base, details);
      console.log('[refreshCurrentStore] merged store', {
        products: merged.products,
        variants: merged.variants,
        currency: merged.currency,
      });
      await session.replaceCurrent(merged);
      return time;
    },
    [handleApiError, session],
  );

  const profile = useQuery(profileQuery(store, refresh, active ? FAST_POLL_MS : SLOW_POLL_MS));

  // What the status bar says belongs to one visit of a store: leaving it
  // drops its entry, so coming back (or reconnecting it with a new token)
  // starts from "Connected" rather than from an old failure.
  const storeId = store?.id;
  useEffect(() => {
    if (storeId === undefined) return;
    return () => queryClient.removeQueries({ queryKey: storeQueryKeys.profile(storeId), exact: true });
  }, [queryClient, storeId]);

  const refreshCurrentStore = useCallback(async (): Promise<boolean> => {
    const sent = session.currentNow();
    if (!sent) return false;
    const key = storeQueryKeys.profile(sent.id);
    await queryClient.refetchQueries({ queryKey: key, exact: true });
    return queryClient.getQueryState(key)?.status === 'success' && isSameSession(session.currentNow(), sent);
  }, [queryClient, session]);

  const poll = useCallback(() => void refreshCurrentStore(), [refreshCurrentStore]);
  usePollNow(storeId, `${store?.token}|${active}`, poll);

  const { data, error, errorUpdatedAt, isError } = profile;
  const value = useMemo<StoreStatus>(
    () => ({
      lastSyncedTime: data ?? null,
      refreshFailure: isError ? { time: errorUpdatedAt, error: errorText(error) } : null,
      refreshCurrentStore,
      handleApiError,
    }),
    [data, error, errorUpdatedAt, isError, refreshCurrentStore, handleApiError],
  );

  return <StoreStatusContext.Provider value={value}>{children}</StoreStatusContext.Provider>;
}

export function useStoreStatus(): StoreStatus {
  const ctx = useContext(StoreStatusContext);
  if (!ctx) throw new Error('useStoreStatus must be used within a StoreProvider');
  return ctx;
}
