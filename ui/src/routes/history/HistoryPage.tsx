// "Transfer History": the current store's bulk operations with their status,
// result, age and duration, and per job cancel, inspect and download.
import { ArrowDownToLine, ArrowUpFromLine, Ban, Download, History, Loader2 } from 'lucide-react';
import { useState } from 'react';
import { cancelBulkOperation } from '@/lib/commands';
import { errorText } from '@/lib/errors';
import { jobLabel } from '@/lib/jobLabel';
import { isCancellable, PROBLEM_STATUSES } from '@/lib/jobStatus';
import { formatJobTimestamp, formatRelativeTime } from '@/lib/jobTime';
import { notify } from '@/lib/notify';
import type { StoreRecord } from '@/lib/storeRecord';
import { cn } from '@/lib/utils';
import { gidTail, type JobEntry } from '@/state/jobs';
import { useJobActions, useJobs } from '@/state/jobList';
import { failedLinesText } from '@/state/watcher';
import { Button } from '@/components/ui/button';
import { Tooltip, TooltipContent, TooltipTrigger } from '@/components/ui/tooltip';
import { ImportResultInspector } from './ImportResultInspector';
import { JobDurationCell } from './JobDurationCell';
import { JobStatusBadge } from './JobStatusBadge';
import { TranslationDownloadDialog, type TranslationJob } from './TranslationDownloadDialog';
import { useBulkDownload } from './useBulkDownload';

const HEADERS = ['Type', 'Job', 'Status', 'Result', 'When', 'Duration', ''];

function TypePill({ type }: { type: string }) {
  const exp = type === 'Export';
  const Icon = exp ? ArrowDownToLine : ArrowUpFromLine;
  return (
    <span
      className={cn(
        'inline-flex h-5 items-center gap-1 rounded-full px-2 text-[11px] font-medium',
        exp
          ? 'bg-sky-500/12 text-sky-700 dark:text-sky-400'
          : 'bg-emerald-500/12 text-emerald-800 dark:text-emerald-400',
      )}
    >
      <Icon className="size-3" />
      {type}
    </span>
  );
}

/** A tooltip around one element; the text is shown as text. */
function Tip({ text, children }: { text: string; children: React.ReactElement }) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>{children}</TooltipTrigger>
      <TooltipContent>{text}</TooltipContent>
    </Tooltip>
  );
}

function ErrorChip({ count }: { count: number }) {
  return (
    <Tip text="Per-line userErrors from the bulk mutation — open the inspector for details">
      <span
        data-testid="error-chip"
        // The red drawn towards the text colour: plain red on its tint over a problem row read at 3.74:1.
        className="inline-flex h-5 items-center rounded-full bg-destructive/10 px-2 text-[11px] font-medium text-[color-mix(in_oklab,var(--destructive)_75%,var(--foreground))] dark:bg-destructive/20"
      >
        {count} {count === 1 ? 'error' : 'errors'}
      </span>
    </Tip>
  );
}

function rowAccent(job: JobEntry, errorCount: number): string {
  if (PROBLEM_STATUSES.has(job.status) || errorCount > 0) return 'border-l-rose-500 bg-rose-500/5';
  return job.type === 'Export' ? 'border-l-sky-500' : 'border-l-emerald-500';
}

export function HistoryPage({ currentStore }: { currentStore: StoreRecord | null }) {
  const { jobs, importErrorCounts, importLineCounts } = useJobs();
  const { fetchBulkOperations } = useJobActions();
  const download = useBulkDownload();
  const [cancelling, setCancelling] = useState<ReadonlySet<string>>(new Set());
  const [translationJob, setTranslationJob] = useState<TranslationJob | null>(null);

  if (!currentStore) return null;

  const cancel = async (job: JobEntry) => {
    setCancelling((prev) => new Set(prev).add(job.id));
    try {
      await cancelBulkOperation(currentStore, job.id);
      await fetchBulkOperations();
      void notify('Cancel requested', `Bulk op #${gidTail(job.id)}`);
    } catch (e) {
      void notify('Cancel failed', errorText(e));
    } finally {
      setCancelling((prev) => {
        const next = new Set(prev);
        next.delete(job.id);
        return next;
      });
    }
  };

  return (
    <div className="flex flex-col gap-4 p-4 sm:p-6" data-testid="history-page">
      <div>
        <h1 className="text-lg font-semibold">Transfer History</h1>
        <p className="text-muted-foreground">
          Audit trail of all import and export operations for{' '}
          <strong className="text-foreground">{currentStore.name}</strong>.
        </p>
      </div>
      <div className="overflow-x-auto rounded-xl border bg-card">
        <table className="w-full min-w-[600px] text-left" data-testid="history-table">
          <thead className="border-b bg-muted/50 text-xs text-muted-foreground">
            <tr>
              {HEADERS.map((h, i) => (
                <th key={i} className="px-2 py-2 font-medium whitespace-nowrap lg:px-3">
                  {h}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {jobs.length === 0 ? (
              <tr>
                <td colSpan={HEADERS.length} className="px-3 py-12 text-center">
                  <div className="flex flex-col items-center gap-1.5 text-muted-foreground">
                    <History className="size-6 opacity-60" />
                    <span className="font-medium text-foreground">No transfer history found</span>
                    <span className="text-xs">Perform export or import actions to build history.</span>
                  </div>
                </td>
              </tr>
            ) : (
              jobs.map((job) => {
                const errorCount = importErrorCounts[job.id] ?? 0;
                const busyCancel = cancelling.has(job.id);
                const busyDownload = download.pending.has(job.id);
                const failure = download.errors[job.id];
                const resultUrl = job.resultUrl;
                return (
                  <tr
                    key={job.id}
                    data-job-id={job.id}
                    className={cn('border-b border-l-2 last:border-b-0', rowAccent(job, errorCount))}
                  >
                    <td className="px-2 py-2 lg:px-3">
                      <TypePill type={job.type} />
                    </td>
                    <td className="max-w-[12rem] px-2 py-2 lg:max-w-[20rem] lg:px-3">
                      {job.meta ? (
                        <div className="flex min-w-0 flex-col">
                          <span className="truncate font-medium" title={jobLabel(job.meta)}>
                            {jobLabel(job.meta)}
                          </span>
                          <span className="truncate font-mono text-[11px] text-muted-foreground">{job.name}</span>
                        </div>
                      ) : (
                        <span className="font-mono text-xs">{job.name}</span>
                      )}
                    </td>
                    <td className="px-2 py-2 lg:px-3">
                      <div className="flex flex-wrap items-center gap-1">
                        <JobStatusBadge status={job.status} />
                        {errorCount > 0 && <ErrorChip count={errorCount} />}
                      </div>
                    </td>
                    <td className="px-2 py-2 whitespace-nowrap tabular-nums lg:px-3">
                      {job.count}
                      {errorCount > 0 && (
                        <div
                          className="text-xs text-[color-mix(in_oklab,var(--destructive)_75%,var(--foreground))]"
                          data-testid="failed-lines"
                        >
                          {failedLinesText(errorCount, importLineCounts[job.id] ?? errorCount)}
                        </div>
                      )}
                    </td>
                    <td className="px-2 py-2 whitespace-nowrap lg:px-3">
                      <Tip text={formatJobTimestamp(job.timestamp)}>
                        <span data-testid="when">{formatRelativeTime(job.timestamp)}</span>
                      </Tip>
                    </td>
                    <td className="px-2 py-2 whitespace-nowrap lg:px-3">
                      <JobDurationCell job={job} />
                    </td>
                    <td className="px-2 py-1.5">
                      <div className="flex items-center justify-end gap-0.5">
                        {isCancellable(job.status) && (
                          <Tip text="Cancel bulk operation">
                            <Button
                              variant="ghost"
                              size="icon-sm"
                              aria-label="Cancel bulk operation"
                              disabled={busyCancel}
                              onClick={() => void cancel(job)}
                            >
                              {busyCancel ? <Loader2 className="animate-spin" /> : <Ban />}
                            </Button>
                          </Tip>
                        )}
                        {job.type === 'Import' && resultUrl && (
                          <ImportResultInspector resultUrl={resultUrl} jobId={job.id} jobName={job.name} />
                        )}
                        {/* An import's result file holds no catalogue rows: it is inspected, not downloaded. */}
                        {job.type !== 'Import' && resultUrl && (
                          <Tip text={failure ?? 'Download as CSV'}>
                            <Button
                              variant="ghost"
                              size="icon-sm"
                              aria-label="Download as CSV"
                              data-failed={failure !== undefined}
                              disabled={busyDownload}
                              onClick={() => {
                                if (job.meta?.kind === 'translations_export') {
                                  setTranslationJob({ id: job.id, resultUrl, meta: job.meta });
                                } else {
                                  void download.start(job.id, resultUrl, `${job.name}.csv`);
                                }
                              }}
                            >
                              {busyDownload ? <Loader2 className="animate-spin" /> : <Download />}
                            </Button>
                          </Tip>
                        )}
                      </div>
                    </td>
                  </tr>
                );
              })
            )}
          </tbody>
        </table>
      </div>
      {translationJob && (
        <TranslationDownloadDialog
          open
          onOpenChange={(open) => {
            if (!open) setTranslationJob(null);
          }}
          job={translationJob}
          currentStore={currentStore}
        />
      )}
    </div>
  );
}
