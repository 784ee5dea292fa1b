// The interface's global state: connected stores, the current store and its
// job list, the connect flow, the look settings, polling and the job watcher.
import {
  createContext,
  startTransition,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import { getBulkOperations, inspectBulkResult, verifyStore } from '@/lib/commands';
import { errorText } from '@/lib/errors';
import type { CollectionMembershipChange, StoreDetails } from '@/lib/models';
import { notify } from '@/lib/notify';
import type { StoreRecord } from '@/lib/storeRecord';
import {
  addStore,
  getSettingsStore,
  loadCurrentStoreId,
  loadStores,
  removeStoreRecord,
  saveCurrentStoreId,
  saveStores,
} from '@/lib/storeService';
import { isRejectedTokenError } from './apiError';
import { FAST_POLL_MS, hasActiveJobs, SLOW_POLL_MS, sortJobs, toJobEntry, type JobEntry } from './jobs';
import { startBulkImport } from './startBulkImport';
import { runMembership } from './runMembership';
import {
  enqueueFollowup,
  initialWatcherState,
  processJobList,
  queuedNotice,
  type FollowupEntry,
  type ImportStep,
  type WatchEffect,
} from './watcher';

export type AuthStep = 'select' | 'connect' | 'connecting';
export type Density = 'compact' | 'comfortable';

export interface StoreContextValue {
  stores: StoreRecord[];
  currentStore: StoreRecord | null;
  jobs: JobEntry[];
  importErrorCounts: Record<string, number>;
  loading: boolean;
  dark: boolean;
  accent: string;
  density: Density;
  authStep: AuthStep;
  connectingCredentials: { domain: string; token: string } | null;
  authError: string | null;
  prefilledShop: string | null;
  switcherOpen: boolean;
  dialogOpen: boolean;
  lastSyncedTime: number | null;
  /** The last profile refresh of the current store failed: when, and why. Null after a success. */
  refreshFailure: { time: number; error: string } | null;

  setAuthStep: (step: AuthStep) => void;
  setSwitcherOpen: (open: boolean) => void;
  setDialogOpen: (open: boolean) => void;
  switchStore: (id: string) => void;
  removeStore: (id: string) => Promise<void>;
  connectStore: (domain: string, token: string) => void;
  disconnectStore: () => void;
  reauthStore: (id: string) => void;
  handleAuthSuccess: (details: StoreDetails) => Promise<void>;
  handleAuthFailure: (error: string) => void;
  toggleTheme: (dark: boolean) => void;
  updateAccent: (accent: string) => void;
  updateDensity: (density: Density) => void;
  refreshCurrentStore: () => Promise<boolean>;
  fetchBulkOperations: () => Promise<void>;
  handleApiError: (err: unknown) => void;
  queueFollowupImports: (opId: string, steps: ImportStep[], options?: FollowupOptions) => void;
}

/**
 * How queued steps run: with the job kind of the import that queued them
 * ("products_import" unless told), and against the store the first step was
 * started for (the current store unless told), so a store switched to while
 * the first step was being started never receives the rest.
 */
export interface FollowupOptions {
  kind?: string;
  store?: { domain: string; token: string };
  /** Collection products to add and remove after the last step has completed. */
  membership?: CollectionMembershipChange[];
}

const StoreContext = createContext<StoreContextValue | null>(null);

function systemPrefersDark(): boolean {
  try {
    return window.matchMedia('(prefers-color-scheme: dark)').matches;
  } catch {
    return false;
  }
}

async function savePreference(key: string, value: string, failure: string): Promise<void> {
  try {
    const settings = await getSettingsStore();
    await settings.set(key, value);
    await settings.save();
  } catch (e) {
    console.error(failure, e);
  }
}

export function StoreProvider({ children }: { children: ReactNode }) {
  const [stores, setStoresState] = useState<StoreRecord[]>([]);
  const [currentStore, setCurrentState] = useState<StoreRecord | null>(null);
  const [rawJobs, setRawJobs] = useState<JobEntry[]>([]);
  const [importErrorCounts, setImportErrorCounts] = useState<Record<string, number>>({});
  const [loading, setLoading] = useState(true);
  const [dark, setDark] = useState(systemPrefersDark);
  const [accent, setAccent] = useState('violet');
  const [density, setDensity] = useState<Density>('compact');
  const [authStep, setAuthStep] = useState<AuthStep>('select');
  const [connectingCredentials, setConnectingCredentials] = useState<{ domain: string; token: string } | null>(null);
  const [authError, setAuthError] = useState<string | null>(null);
  const [prefilledShop, setPrefilledShop] = useState<string | null>(null);
  const [switcherOpen, setSwitcherOpen] = useState(false);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [lastSyncedTime, setLastSyncedTime] = useState<number | null>(null);
  const [refreshFailure, setRefreshFailure] = useState<{ time: number; error: string } | null>(null);

  // Answers of commands arrive later than the render that sent them; these
  // refs let them see the state as it is when they arrive.
  const currentRef = useRef<StoreRecord | null>(null);
  const storesRef = useRef<StoreRecord[]>([]);
  const watcherRef = useRef(initialWatcherState);

  const setCurrent = useCallback((record: StoreRecord | null) => {
    const before = currentRef.current;
    currentRef.current = record;
    setCurrentState(record);
    // A refresh failure belongs to the store it was seen for.
    if (record?.id !== before?.id) setRefreshFailure(null);
    // The switcher and the manage-stores dialog belong to the working area:
    // once it is left they stay closed, and the next store opens without them.
    if (!record) {
      setSwitcherOpen(false);
      setDialogOpen(false);
    }
  }, []);

  const setStores = useCallback((list: StoreRecord[]) => {
    storesRef.current = list;
    setStoresState(list);
  }, []);

  /** An answer for `sent` still applies only while that store, with that token, is current. */
  const stillCurrent = (sent: StoreRecord) => {
    const now = currentRef.current;
    return now !== null && now.id === sent.id && now.token === sent.token;
  };

  const disconnectStore = useCallback(() => {
    setCurrent(null);
    // The form opens fresh: a failure of an earlier attempt is not this one's.
    setAuthError(null);
    setAuthStep('connect');
  }, [setCurrent]);

  // Back to the picker ends the failed attempt the form was showing.
  const chooseAuthStep = useCallback((step: AuthStep) => {
    if (step === 'select') setAuthError(null);
    setAuthStep(step);
  }, []);

  const handleApiError = useCallback(
    (err: unknown) => {
      if (isRejectedTokenError(err)) disconnectStore();
    },
    [disconnectStore],
  );

  const refreshCurrentStore = useCallback(async (): Promise<boolean> => {
    const sent = currentRef.current;
    if (!sent) return false;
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
      // A failure that arrives after the store changed says nothing about the
      // store now open.
      if (!stillCurrent(sent)) return false;
      console.error('[refreshCurrentStore] ✗ failed:', e);
      setRefreshFailure({ time: Date.now(), error: errorText(e) });
      handleApiError(e);
      return false;
    }
    if (!stillCurrent(sent)) return false;
    const { token: _token, ...shown } = details;
    console.log('[refreshCurrentStore] ✓ latestDetails', shown);
    const base = currentRef.current as StoreRecord;
    const merged: StoreRecord = { ...base, ...details, id: base.id };
    console.log('[refreshCurrentStore] merged store', {
      products: merged.products,
      variants: merged.variants,
      currency: merged.currency,
    });
    setCurrent(merged);
    setLastSyncedTime(Date.now());
    setRefreshFailure(null);
    // Only a list that holds the record is written back: one that lacks it
    // (the stored list could not be read) would drop stores from the file.
    if (storesRef.current.some((r) => r.id === merged.id)) {
      const list = storesRef.current.map((r) => (r.id === merged.id ? merged : r));
      setStores(list);
      await saveStores(list);
    }
    return true;
  }, [handleApiError, setCurrent, setStores]);

  // fetchBulkOperations and the follow-on runner call each other.
  const fetchRef = useRef<() => Promise<void>>(async () => {});

  const runFollowup = useCallback(async (entry: FollowupEntry) => {
    const [step, ...rest] = entry.ops;
    if (!step) {
      if (entry.membership) await runMembership(entry.storeDomain, entry.storeToken, entry.membership);
      return;
    }
    try {
      const op = await startBulkImport(entry.storeDomain, entry.storeToken, step.mutation, step.jsonl, {
        kind: entry.kind,
        label: step.label,
      });
      if (rest.length > 0 || entry.membership) {
        watcherRef.current = enqueueFollowup(watcherRef.current, op.id, { ...entry, ops: rest });
      }
      await fetchRef.current();
      const n = queuedNotice(step, op.id);
      void notify(n.title, n.body);
    } catch (e) {
      const text = errorText(e);
      console.error('[StoreContext] queued follow-on import failed:', text);
      void notify(`${step.label} failed`, text);
    }
  }, []);

  const runEffects = useCallback(
    (effects: WatchEffect[]) => {
      for (const effect of effects) {
        if (effect.kind === 'notify') void notify(effect.title, effect.body);
        else if (effect.kind === 'runFollowup') void runFollowup(effect.entry);
        else {
          const { id, url } = effect;
          inspectBulkResult(url).then(
            (summary) => setImportErrorCounts((prev) => ({ ...prev, [id]: summary.errorCount })),
            (e) => console.warn('[StoreContext] background inspect failed for', id, e),
          );
        }
      }
    },
    [runFollowup],
  );

  const fetchBulkOperations = useCallback(async (): Promise<void> => {
    const sent = currentRef.current;
    if (!sent) return;
    try {
      const list = await getBulkOperations(sent);
      if (!stillCurrent(sent)) return;
      const entries = (list ?? []).map(toJobEntry);
      const step = processJobList(watcherRef.current, sent.id, entries);
      watcherRef.current = step.state;
      // The list re-renders as a transition so that input stays responsive.
      startTransition(() => setRawJobs(entries));
      runEffects(step.effects);
    } catch (e) {
      if (!stillCurrent(sent)) return;
      console.error('Failed to fetch bulk operations:', e);
    }
  }, [runEffects]);
  fetchRef.current = fetchBulkOperations;

  const queueFollowupImports = useCallback((opId: string, steps: ImportStep[], options: FollowupOptions = {}) => {
    const store = options.store ?? currentRef.current;
    if (!store) {
      console.warn('[queueFollowupImports] no current store, dropping');
      return;
    }
    const membership = options.membership && options.membership.length > 0 ? options.membership : undefined;
    if (steps.length === 0 && !membership) return;
    watcherRef.current = enqueueFollowup(watcherRef.current, opId, {
      storeDomain: store.domain,
      storeToken: store.token,
      kind: options.kind ?? 'products_import',
      ops: [...steps],
      ...(membership ? { membership } : {}),
    });
  }, []);

  // Start-up.
  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void (async () => {
      try {
        const loaded = await loadStores();
        const storedId = await loadCurrentStoreId();
        setStores(loaded);
        const settings = await getSettingsStore();
        const theme = await settings.get<unknown>('theme');
        if (theme === 'dark') setDark(true);
        else if (theme === 'light') setDark(false);
        const storedAccent = await settings.get<unknown>('accent');
        if (typeof storedAccent === 'string' && storedAccent !== '') setAccent(storedAccent);
        const storedDensity = await settings.get<unknown>('density');
        if (storedDensity === 'comfortable' || storedDensity === 'compact') setDensity(storedDensity);
        const record = storedId ? loaded.find((r) => r.id === storedId) : undefined;
        if (record) {
          setCurrent(record);
          setLastSyncedTime(Date.now());
        } else if (loaded.length > 0) {
          if (storedId) await saveCurrentStoreId(null);
          setAuthStep('select');
        } else {
          setAuthStep('connect');
        }
      } catch (e) {
        console.error('Initialization failed:', e);
        setAuthStep('connect');
      } finally {
        setLoading(false);
      }
    })();
  }, [setCurrent, setStores]);

  // One timer: rebuilt when the store, its token or the presence of active
  // jobs changes; every rebuild refreshes at once.
  const active = hasActiveJobs(rawJobs);
  const storeId = currentStore?.id;
  const storeToken = currentStore?.token;
  useEffect(() => {
    if (storeId === undefined) return;
    void refreshCurrentStore();
    void fetchBulkOperations();
    const timer = window.setInterval(
      () => {
        void refreshCurrentStore();
        void fetchBulkOperations();
      },
      active ? FAST_POLL_MS : SLOW_POLL_MS,
    );
    return () => window.clearInterval(timer);
  }, [storeId, storeToken, active, refreshCurrentStore, fetchBulkOperations]);

  const switchStore = useCallback(
    (id: string) => {
      const record = storesRef.current.find((r) => r.id === id);
      if (!record) return;
      setCurrent(record);
      setAuthError(null);
      void saveCurrentStoreId(id);
    },
    [setCurrent],
  );

  const removeStore = useCallback(
    async (id: string) => {
      // A removal refused because the stored list could not be read leaves
      // the state as it is.
      if (!(await removeStoreRecord(id))) return;
      const list = await loadStores();
      setStores(list);
      if (currentRef.current?.id === id) setCurrent(null);
      if (list.length === 0) setAuthStep('connect');
    },
    [setCurrent, setStores],
  );

  const connectStore = useCallback((domain: string, token: string) => {
    setAuthError(null);
    setConnectingCredentials({ domain, token });
    setAuthStep('connecting');
    setPrefilledShop(null);
  }, []);

  const reauthStore = useCallback(
    (id: string) => {
      const record = storesRef.current.find((r) => r.id === id);
      if (!record) return;
      setPrefilledShop(record.primaryDomain || record.domain);
      setAuthError(null);
      setCurrent(null);
      setAuthStep('connect');
    },
    [setCurrent],
  );

  const handleAuthSuccess = useCallback(
    async (details: StoreDetails) => {
      setAuthError(null);
      const record = await addStore(details);
      setStores(await loadStores());
      setCurrent(record);
      setConnectingCredentials(null);
    },
    [setCurrent, setStores],
  );

  const handleAuthFailure = useCallback((error: string) => {
    setAuthError(error);
    setAuthStep('connect');
    setConnectingCredentials(null);
  }, []);

  const toggleTheme = useCallback((on: boolean) => {
    setDark(on);
    void savePreference('theme', on ? 'dark' : 'light', 'Failed to save theme setting:');
  }, []);

  const updateAccent = useCallback((name: string) => {
    setAccent(name);
    void savePreference('accent', name, 'Failed to save accent setting:');
  }, []);

  const updateDensity = useCallback((value: Density) => {
    setDensity(value);
    void savePreference('density', value, 'Failed to save density setting:');
  }, []);

  const jobs = useMemo(() => sortJobs(rawJobs), [rawJobs]);

  const value = useMemo<StoreContextValue>(
    () => ({
      stores,
      currentStore,
      jobs,
      importErrorCounts,
      loading,
      dark,
      accent,
      density,
      authStep,
      connectingCredentials,
      authError,
      prefilledShop,
      switcherOpen,
      dialogOpen,
      lastSyncedTime,
      refreshFailure,
      setAuthStep: chooseAuthStep,
      setSwitcherOpen,
      setDialogOpen,
      switchStore,
      removeStore,
      connectStore,
      disconnectStore,
      reauthStore,
      handleAuthSuccess,
      handleAuthFailure,
      toggleTheme,
      updateAccent,
      updateDensity,
      refreshCurrentStore,
      fetchBulkOperations,
      handleApiError,
      queueFollowupImports,
    }),
    [
      stores,
      currentStore,
      jobs,
      importErrorCounts,
      loading,
      dark,
      accent,
      density,
      authStep,
      connectingCredentials,
      authError,
      prefilledShop,
      switcherOpen,
      dialogOpen,
      lastSyncedTime,
      refreshFailure,
      chooseAuthStep,
      switchStore,
      removeStore,
      connectStore,
      disconnectStore,
      reauthStore,
      handleAuthSuccess,
      handleAuthFailure,
      toggleTheme,
      updateAccent,
      updateDensity,
      refreshCurrentStore,
      fetchBulkOperations,
      handleApiError,
      queueFollowupImports,
    ],
  );

  return <StoreContext.Provider value={value}>{children}</StoreContext.Provider>;
}

export function useStore(): StoreContextValue {
  const ctx = useContext(StoreContext);
  if (!ctx) throw new Error('useStore must be used within a StoreProvider');
  return ctx;
}
