import type { CollectionMembershipChange } from '@/lib/models';
// What happens with every freshly fetched job list, as a pure step: which
// operations are announced, which queued import steps are released, and which
// finished imports get their result file inspected. The provider runs the
// returned effects.
import { gidTail, TERMINAL_STATUSES, type JobEntry } from './jobs';

/** One bulk-mutation step of a multi-step import. */
export interface ImportStep {
  mutation: string;
  jsonl: string;
  label: string;
}

/** Steps still to run behind one operation, with the store they belong to and the kind of import that queued them. */
export interface FollowupEntry {
  storeDomain: string;
  storeToken: string;
  kind: string;
  ops: ImportStep[];
  /** Collection products to add and remove once the last step has completed (ordinary calls, not a bulk step). */
  membership?: CollectionMembershipChange[];
}

export interface WatcherState {
  /**
   * Per store, operation id to status as of that store's previous list. A
   * store without an entry has not been listed yet in this session: what its
   * first list shows finished ended before we could watch it.
   */
  previous: ReadonlyMap<string, ReadonlyMap<string, string>>;
  /** Operations announced, or recorded as finished by a store's first list. */
  announced: ReadonlySet<string>;
  queue: ReadonlyMap<string, FollowupEntry>;
  inspected: ReadonlySet<string>;
}

export type WatchEffect =
  | { kind: 'notify'; title: string; body: string }
  | { kind: 'runFollowup'; entry: FollowupEntry }
  /** `announce`: the finished import whose announcement waits for the count of its failed lines. */
  | { kind: 'inspect'; id: string; url: string; announce?: JobEntry };

export const initialWatcherState: WatcherState = {
  previous: new Map(),
  announced: new Set(),
  queue: new Map(),
  inspected: new Set(),
};

function releaseEffects(entry: FollowupEntry, status: string): WatchEffect[] {
  if (status === 'Completed') return [{ kind: 'runFollowup', entry }];
  const labels = [...entry.ops.map((s) => s.label), ...(entry.membership ? ['Collection membership'] : [])].join(', ');
  return [
    {
      kind: 'notify',
      title: 'Follow-on import skipped',
      body: `Previous op ${status.toLowerCase()} — skipped: ${labels}.`,
    },
  ];
}

/** How many lines of an import failed: "1 failed line of 3". */
export function failedLinesText(errorCount: number, totalLines: number): string {
  return `${errorCount} failed line${errorCount === 1 ? '' : 's'} of ${totalLines}`;
}

/**
 * The announcement of a finished import once its result file is read: the
 * failed lines in the title when there are any. Without a reading (it
 * failed) it is the plain announcement.
 */
export function finishedImportNotice(
  job: JobEntry,
  result: { errorCount: number; totalLines: number } | null,
): { title: string; body: string } {
  const body = `${job.name} · ${job.count}`;
  if (!result || result.errorCount === 0) return { title: 'Import finished', body };
  return { title: `Import finished with ${failedLinesText(result.errorCount, result.totalLines)}`, body };
}

function announcement(job: JobEntry): WatchEffect {
  const type = job.type === 'Import' ? 'Import' : 'Export';
  if (job.status === 'Completed') {
    return { kind: 'notify', title: `${type} finished`, body: `${job.name} · ${job.count}` };
  }
  return { kind: 'notify', title: `${type} ${job.status.toLowerCase()}`, body: job.name };
}

/**
 * Processes one fetched list of the given store. Each store keeps its own
 * previous statuses, so an operation of one store that ends while another
 * store is open is announced when its store's list is seen again.
 */
export function processJobList(
  state: WatcherState,
  storeId: string,
  jobs: readonly JobEntry[],
): { state: WatcherState; effects: WatchEffect[] } {
  const effects: WatchEffect[] = [];
  const seen = state.previous.get(storeId);
  const firstList = seen === undefined;
  const announced = new Set(state.announced);
  const queue = new Map(state.queue);
  const next = new Map<string, string>();
  const inspected = new Set(state.inspected);
  // Finished imports whose announcement waits for their inspection below.
  const waiting = new Map<string, JobEntry>();

  for (const job of jobs) {
    next.set(job.id, job.status);
    if (!TERMINAL_STATUSES.has(job.status) || announced.has(job.id)) continue;
    const prev = seen?.get(job.id);
    if (prev !== undefined && TERMINAL_STATUSES.has(prev)) continue;
    announced.add(job.id);
    const inspectedLater =
      job.type === 'Import' && job.status === 'Completed' && !!job.resultUrl && !inspected.has(job.id);
    if (firstList) {
      // Recorded silently.
    } else if (inspectedLater) waiting.set(job.id, job);
    else effects.push(announcement(job));
    // Steps queued behind an operation are released whenever it is first
    // seen finished, also in a store's first list: they were queued in this
    // session and would otherwise never run.
    const entry = queue.get(job.id);
    if (entry) {
      queue.delete(job.id);
      effects.push(...releaseEffects(entry, job.status));
    }
  }

  for (const job of jobs) {
    if (job.type !== 'Import' || !job.resultUrl || inspected.has(job.id)) continue;
    inspected.add(job.id);
    const announce = waiting.get(job.id);
    effects.push({ kind: 'inspect', id: job.id, url: job.resultUrl, ...(announce ? { announce } : {}) });
  }

  const previous = new Map(state.previous);
  previous.set(storeId, next);
  return { state: { previous, announced, queue, inspected }, effects };
}

/** Queues steps (or only a membership step) behind an operation, replacing an entry under the same id. */
export function enqueueFollowup(state: WatcherState, opId: string, entry: FollowupEntry): WatcherState {
  if (entry.ops.length === 0 && !entry.membership?.length) return state;
  const queue = new Map(state.queue);
  queue.set(opId, entry);
  return { ...state, queue };
}

/** The notification raised once a follow-on step has started. */
export function queuedNotice(step: ImportStep, newOpId: string): { title: string; body: string } {
  return { title: `${step.label} queued`, body: `Bulk Operation #${gidTail(newOpId)}` };
}
