// The open store's bulk operations, polled; what each fetched list sets off
// (announcements, queued import steps, inspection of finished imports); and
// the actions screens use to refresh the list and queue steps.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import {
  createContext,
  useCallback,
  useContext,
  useDeferredValue,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import { getBulkOperations, inspectBulkResult } from '@/lib/commands';
import { errorText } from '@/lib/errors';
import { closeLinesHolder, holdLines, newLinesHolder, type LinesHolder } from '@/lib/largeMessages/heldLines';
import type { CollectionMembershipChange } from '@/lib/models';
import { notify } from '@/lib/notify';
import type { StoreRecord } from '@/lib/storeRecord';
import { hasActiveJobs, sortJobs, toJobEntry, type JobEntry } from './jobs';
import { runMembership } from './runMembership';
import { startBulkImport } from './startBulkImport';
import { isSameSession } from './storeProfile';
import { jobListQuery, storeQueryKeys } from './storeQueries';
import { useActiveStore, useStoreSession } from './stores';
import { usePollNow } from './usePollNow';
import {
  enqueueFollowup,
  finishedImportNotice,
  initialWatcherState,
  processJobList,
  queuedNotice,
  type FollowupEntry,
  type ImportStep,
  type WatchEffect,
  type WatcherState,
} from './watcher';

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

export interface Jobs {
  /** The open store's operations, newest first. */
  jobs: JobEntry[];
  /** Operation id to the failed lines its result file holds. */
  importErrorCounts: Record<string, number>;
  /** Operation id to all the lines its result file holds, for the imports in importErrorCounts. */
  importLineCounts: Record<string, number>;
  /** True while any operation of the open store is Created or Running: the polls come faster then. */
  active: boolean;
  /** True until the open store's first list has arrived or failed. */
  loading: boolean;
  /** Why the latest read of the list failed, until a read succeeds again; the list is the last one read. */
  failure: string | null;
}

export interface JobActions {
  /** Re-reads the job list; completes when it is stored or the failure logged, never fails. */
  fetchBulkOperations: () => Promise<void>;
  queueFollowupImports: (opId: string, steps: ImportStep[], options?: FollowupOptions) => void;
}

const NO_JOBS: JobEntry[] = [];

// The lines of each queued entry's steps that the shell holds, held by the entry until it has
// run its first step (the rest queued again hold their own) or is dropped unrun.
const entryLines = new WeakMap<FollowupEntry, LinesHolder>();

function queuedLines(entry: FollowupEntry): LinesHolder {
  let holder = entryLines.get(entry);
  if (!holder) {
    holder = newLinesHolder();
    entryLines.set(entry, holder);
  }
  return holder;
}

function enqueue(state: WatcherState, opId: string, entry: FollowupEntry): WatcherState {
  holdLines(
    queuedLines(entry),
    entry.ops.map((op) => op.jsonl),
  );
  return enqueueFollowup(state, opId, entry);
}

/** Entries the watcher took out of the queue without running them (their operation failed) let go of their lines. */
function letGoOfDroppedEntries(before: WatcherState, step: { state: WatcherState; effects: WatchEffect[] }): void {
  const run = new Set(step.effects.flatMap((e) => (e.kind === 'runFollowup' ? [e.entry] : [])));
  for (const [opId, entry] of before.queue)
    if (!step.state.queue.has(opId) && !run.has(entry)) closeLinesHolder(queuedLines(entry));
}

const JobsContext = createContext<Jobs | null>(null);
const JobActionsContext = createContext<JobActions | null>(null);

export function JobListProvider({ children }: { children: ReactNode }) {
  const queryClient = useQueryClient();
  const session = useStoreSession();
  const store = useActiveStore();
  const [importErrorCounts, setImportErrorCounts] = useState<Record<string, number>>({});
  const [importLineCounts, setImportLineCounts] = useState<Record<string, number>>({});
  const watcherRef = useRef(initialWatcherState);

  const fetchBulkOperations = useCallback(async (): Promise<void> => {
    const now = session.currentNow();
    if (!now) return;
    await queryClient.refetchQueries({ queryKey: storeQueryKeys.jobs(now.id), exact: true });
  }, [queryClient, session]);

  const runFollowup = useCallback(
    async (entry: FollowupEntry) => {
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
          watcherRef.current = enqueue(watcherRef.current, op.id, { ...entry, ops: rest });
        }
        await fetchBulkOperations();
        const n = queuedNotice(step, op.id);
        void notify(n.title, n.body);
      } catch (e) {
        const text = errorText(e);
        console.error('[StoreContext] queued follow-on import failed:', text);
        void notify(`${step.label} failed`, text);
      } finally {
        closeLinesHolder(queuedLines(entry));
      }
    },
    [fetchBulkOperations],
  );

  const runEffects = useCallback(
    (effects: WatchEffect[]) => {
      for (const effect of effects) {
        if (effect.kind === 'notify') void notify(effect.title, effect.body);
        else if (effect.kind === 'runFollowup') void runFollowup(effect.entry);
        else {
          const { id, url, announce } = effect;
          inspectBulkResult(url).then(
            (summary) => {
              setImportErrorCounts((prev) => ({ ...prev, [id]: summary.errorCount }));
              setImportLineCounts((prev) => ({ ...prev, [id]: summary.totalLines }));
              if (announce) {
                const n = finishedImportNotice(announce, summary);
                void notify(n.title, n.body);
              }
            },
            (e) => {
              console.warn('[StoreContext] background inspect failed for', id, e);
              if (announce) {
                const n = finishedImportNotice(announce, null);
                void notify(n.title, n.body);
              }
            },
          );
        }
      }
    },
    [runFollowup],
  );

  // Every list that arrives while its store is open goes through the
  // watcher, also one equal to the last; a late list of a store left
  // meanwhile only lands in that store's own cache entry.
  const fetchList = useCallback(
    async (sent: StoreRecord): Promise<JobEntry[]> => {
      let list;
      try {
        list = await getBulkOperations(sent);
      } catch (e) {
        if (isSameSession(session.currentNow(), sent)) console.error('Failed to fetch bulk operations:', e);
        throw e;
      }
      const entries = (list ?? []).map(toJobEntry);
      if (isSameSession(session.currentNow(), sent)) {
        const step = processJobList(watcherRef.current, sent.id, entries);
        letGoOfDroppedEntries(watcherRef.current, step);
        watcherRef.current = step.state;
        runEffects(step.effects);
      }
      return entries;
    },
    [runEffects, session],
  );

  // A failed fetch keeps the list as it was: the query keeps its last data.
  const list = useQuery(jobListQuery(store, fetchList));
  const raw = list.data;
  const loading = store !== null && list.status === 'pending';
  const failure = list.status === 'error' ? errorText(list.error) : null;
  const active = hasActiveJobs(raw ?? NO_JOBS);

  const poll = useCallback(() => void fetchBulkOperations(), [fetchBulkOperations]);
  usePollNow(store?.id, `${store?.token}|${active}`, poll);

  const queueFollowupImports = useCallback(
    (opId: string, steps: ImportStep[], options: FollowupOptions = {}) => {
      const target = options.store ?? session.currentNow();
      if (!target) {
        console.warn('[queueFollowupImports] no current store, dropping');
        return;
      }
      const membership = options.membership && options.membership.length > 0 ? options.membership : undefined;
      if (steps.length === 0 && !membership) return;
      watcherRef.current = enqueue(watcherRef.current, opId, {
        storeDomain: target.domain,
        storeToken: target.token,
        kind: options.kind ?? 'products_import',
        ops: [...steps],
        ...(membership ? { membership } : {}),
      });
    },
    [session],
  );

  // The list re-renders its readers in the background, so that input stays
  // responsive while a long list is drawn.
  const sorted = useMemo(() => sortJobs(raw ?? NO_JOBS), [raw]);
  const jobs = useDeferredValue(sorted);

  const value = useMemo<Jobs>(
    () => ({ jobs, importErrorCounts, importLineCounts, active, loading, failure }),
    [jobs, importErrorCounts, importLineCounts, active, loading, failure],
  );
  const actions = useMemo<JobActions>(
    () => ({ fetchBulkOperations, queueFollowupImports }),
    [fetchBulkOperations, queueFollowupImports],
  );

  return (
    <JobActionsContext.Provider value={actions}>
      <JobsContext.Provider value={value}>{children}</JobsContext.Provider>
    </JobActionsContext.Provider>
  );
}

export function useJobs(): Jobs {
  const ctx = useContext(JobsContext);
  if (!ctx) throw new Error('useJobs must be used within a StoreProvider');
  return ctx;
}

export function useJobActions(): JobActions {
  const ctx = useContext(JobActionsContext);
  if (!ctx) throw new Error('useJobActions must be used within a StoreProvider');
  return ctx;
}
