// The connected stores and the one that is open, with the actions that change
// them, the store menus' open flags, and the start-up that fills them.
import { useMutation } from '@tanstack/react-query';
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import type { StoreDetails } from '@/lib/models';
import type { StoreRecord } from '@/lib/storeRecord';
import { addStore, loadStores, removeStoreRecord, saveCurrentStoreId, saveStores } from '@/lib/storeService';
import { useConnectFlowSteps } from './connectFlow';
import { forgetKeptOfStore } from './keptState';
import { useAdoptLook } from './lookSettings';
import { takeStartup } from './startup';

export interface Stores {
  /** Start-up has not finished. */
  loading: boolean;
  stores: StoreRecord[];
  switcherOpen: boolean;
  dialogOpen: boolean;
  setSwitcherOpen: (open: boolean) => void;
  setDialogOpen: (open: boolean) => void;
  switchStore: (id: string) => void;
  removeStore: (id: string) => Promise<void>;
  /** Leaves the open store for the connect form; its record and token stay. */
  disconnectStore: () => void;
  reauthStore: (id: string) => void;
  handleAuthSuccess: (details: StoreDetails) => Promise<void>;
}

/** What the polling needs of the open store, as it is when an answer arrives. */
export interface StoreSession {
  currentNow: () => StoreRecord | null;
  /** Puts a refreshed record of the open store in place and writes the list. */
  replaceCurrent: (record: StoreRecord) => Promise<void>;
}

const StoresContext = createContext<Stores | null>(null);
const ActiveStoreContext = createContext<StoreRecord | null | undefined>(undefined);
const SessionContext = createContext<StoreSession | null>(null);

export function StoresProvider({ children }: { children: ReactNode }) {
  const flow = useConnectFlowSteps();
  const adoptLook = useAdoptLook();
  const [loading, setLoading] = useState(true);
  const [stores, setStoresState] = useState<StoreRecord[]>([]);
  const [currentStore, setCurrentState] = useState<StoreRecord | null>(null);
  const [switcherOpen, setSwitcherOpen] = useState(false);
  const [dialogOpen, setDialogOpen] = useState(false);

  // Answers of commands arrive later than the render that sent them; these
  // refs let them see the state as it is when they arrive.
  const currentRef = useRef<StoreRecord | null>(null);
  const storesRef = useRef<StoreRecord[]>([]);

  const setCurrent = useCallback((record: StoreRecord | null) => {
    currentRef.current = record;
    setCurrentState(record);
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

  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void takeStartup().then((s) => {
      setStores(s.stores);
      adoptLook(s.look);
      if (s.current) setCurrent(s.current);
      if (s.step) flow.startAt(s.step);
      setLoading(false);
    });
  }, [adoptLook, flow, setCurrent, setStores]);

  const switchStore = useCallback(
    (id: string) => {
      const record = storesRef.current.find((r) => r.id === id);
      if (!record) return;
      setCurrent(record);
      flow.clearError();
      void saveCurrentStoreId(id);
    },
    [flow, setCurrent],
  );

  // Removal deletes the store's token and record; the list it answers replaces the one shown.
  const { mutateAsync: remove } = useMutation({
    mutationFn: async (id: string) => ((await removeStoreRecord(id)) ? loadStores() : null),
    onSuccess: (list, id) => {
      // A removal refused because the stored list could not be read leaves
      // the state as it is.
      if (!list) return;
      setStores(list);
      forgetKeptOfStore(id);
      if (currentRef.current?.id === id) setCurrent(null);
      if (list.length === 0) flow.noStoresLeft();
    },
  });
  const removeStore = useCallback(
    async (id: string) => {
      await remove(id);
    },
    [remove],
  );

  const disconnectStore = useCallback(() => {
    setCurrent(null);
    flow.openForm();
  }, [flow, setCurrent]);

  const reauthStore = useCallback(
    (id: string) => {
      const record = storesRef.current.find((r) => r.id === id);
      if (!record) return;
      setCurrent(null);
      flow.openForm(record.primaryDomain || record.domain);
    },
    [flow, setCurrent],
  );

  const handleAuthSuccess = useCallback(
    async (details: StoreDetails) => {
      flow.clearError();
      const record = await addStore(details);
      setStores(await loadStores());
      setCurrent(record);
      flow.connected();
    },
    [flow, setCurrent, setStores],
  );

  const session = useMemo<StoreSession>(
    () => ({
      currentNow: () => currentRef.current,
      replaceCurrent: async (record) => {
        if (record !== currentRef.current) setCurrent(record);
        // Only a list that holds the record is written back: one that lacks
        // it (the stored list could not be read) would drop stores from the file.
        if (!storesRef.current.some((r) => r.id === record.id)) return;
        const list = storesRef.current.map((r) => (r.id === record.id ? record : r));
        if (list.some((r, i) => r !== storesRef.current[i])) setStores(list);
        await saveStores(list);
      },
    }),
    [setCurrent, setStores],
  );

  const value = useMemo<Stores>(
    () => ({
      loading,
      stores,
      switcherOpen,
      dialogOpen,
      setSwitcherOpen,
      setDialogOpen,
      switchStore,
      removeStore,
      disconnectStore,
      reauthStore,
      handleAuthSuccess,
    }),
    [
      loading,
      stores,
      switcherOpen,
      dialogOpen,
      switchStore,
      removeStore,
      disconnectStore,
      reauthStore,
      handleAuthSuccess,
    ],
  );

  return (
    <SessionContext.Provider value={session}>
      <StoresContext.Provider value={value}>
        <ActiveStoreContext.Provider value={currentStore}>{children}</ActiveStoreContext.Provider>
      </StoresContext.Provider>
    </SessionContext.Provider>
  );
}

export function useStores(): Stores {
  const ctx = useContext(StoresContext);
  if (!ctx) throw new Error('useStores must be used within a StoreProvider');
  return ctx;
}

/** The open store, or null while none is. */
export function useActiveStore(): StoreRecord | null {
  const ctx = useContext(ActiveStoreContext);
  if (ctx === undefined) throw new Error('useActiveStore must be used within a StoreProvider');
  return ctx;
}

export function useStoreSession(): StoreSession {
  const ctx = useContext(SessionContext);
  if (!ctx) throw new Error('useStoreSession must be used within a StoreProvider');
  return ctx;
}
