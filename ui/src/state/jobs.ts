import type { BulkOperationDetails, JobMeta } from '@/lib/models';

/** One bulk operation of the current store's job list. */
export interface JobEntry {
  id: string;
  type: string;
  name: string;
  status: string;
  count: string;
  /** Creation time in ms since the epoch; NaN when createdAt does not parse. */
  timestamp: number;
  completedAt?: number;
  resultUrl: string | null;
  meta?: JobMeta;
}

export const ACTIVE_STATUSES: ReadonlySet<string> = new Set(['Created', 'Running']);
export const TERMINAL_STATUSES: ReadonlySet<string> = new Set(['Completed', 'Failed', 'Cancelled']);

export const FAST_POLL_MS = 10_000;
export const SLOW_POLL_MS = 60_000;

export function toJobEntry(op: BulkOperationDetails): JobEntry {
  const entry: JobEntry = {
    id: op.id,
    type: op.type,
    name: op.name,
    status: op.status,
    count: op.count,
    timestamp: Date.parse(op.createdAt),
    resultUrl: op.resultUrl ?? null,
  };
  if (op.completedAt !== undefined && op.completedAt !== null) entry.completedAt = Date.parse(op.completedAt);
  if (op.meta !== undefined && op.meta !== null) entry.meta = op.meta;
  return entry;
}

/** Newest first; a missing or unparsable time sorts as 0; ties keep list order. */
export function sortJobs(jobs: readonly JobEntry[]): JobEntry[] {
  const key = (j: JobEntry) => (Number.isFinite(j.timestamp) ? j.timestamp : 0);
  // Array.prototype.sort is stable, so equal times keep the fetched order.
  return [...jobs].sort((a, b) => key(b) - key(a));
}

export function hasActiveJobs(jobs: readonly JobEntry[]): boolean {
  return jobs.some((j) => ACTIVE_STATUSES.has(j.status));
}

export function pollPeriod(jobs: readonly JobEntry[]): number {
  return hasActiveJobs(jobs) ? FAST_POLL_MS : SLOW_POLL_MS;
}

/** "Bulk Operation #" takes the part of the gid after its last "/". */
export function gidTail(gid: string): string {
  return gid.slice(gid.lastIndexOf('/') + 1);
}
