// One row of the history table: the job's kind, name, status, result, age and duration, and its
// cancel, inspect and download buttons.
import { Ban, Download, Loader2 } from 'lucide-react';
import { Button } from '@/components/ui/button';
import { jobLabel } from '@/lib/jobLabel';
import { isCancellable, PROBLEM_STATUSES } from '@/lib/jobStatus';
import { formatJobTimestamp, formatRelativeTime } from '@/lib/jobTime';
import { cn } from '@/lib/utils';
import type { JobEntry } from '@/state/jobs';
import { failedLinesText } from '@/state/watcher';
import { ImportResultInspector } from './ImportResultInspector';
import { ErrorChip, Tip, TypePill } from './JobCells';
import { JobDurationCell } from './JobDurationCell';
import { JobStatusBadge } from './JobStatusBadge';
import type { TranslationJob } from './TranslationDownloadDialog';
import type { BulkDownload } from './useBulkDownload';

function hasProblem(job: JobEntry, errorCount: number): boolean {
  return PROBLEM_STATUSES.has(job.status) || errorCount > 0;
}

function rowAccent(job: JobEntry, errorCount: number): string {
  if (hasProblem(job, errorCount)) return 'border-l-rose-500 bg-rose-500/5';
  return job.type === 'Export' ? 'border-l-sky-500' : 'border-l-emerald-500';
}

export interface JobRowProps {
  job: JobEntry;
  errorCount: number;
  /** The lines the import sent, when known. */
  lineCount: number | undefined;
  cancelling: boolean;
  onCancel: () => void;
  download: BulkDownload;
  onTranslationDownload: (job: TranslationJob) => void;
}

export function JobRow({
  job,
  errorCount,
  lineCount,
  cancelling,
  onCancel,
  download,
  onTranslationDownload,
}: JobRowProps) {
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
      {/* The job's column takes the room the others leave (max-w-0 keeps its texts from widening
          the table), and its texts are cut short there, whole on hover and to a screen reader. */}
      <td className="w-full max-w-0 px-2 py-2 lg:px-3">
        {job.meta ? (
          <div className="flex min-w-0 flex-col">
            <span className="truncate font-medium" title={jobLabel(job.meta)}>
              {jobLabel(job.meta)}
            </span>
            <span className="truncate font-mono text-[11px] text-muted-foreground" title={job.name}>
              {job.name}
            </span>
          </div>
        ) : (
          <span className="block truncate font-mono text-xs" title={job.name}>
            {job.name}
          </span>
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
            {failedLinesText(errorCount, lineCount ?? errorCount)}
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
      {/* The buttons stay at the right edge when a narrow window scrolls the table sideways; the
          cell is opaque, drawn as the row's tint over the card, so the columns pass beneath it. */}
      <td
        className={cn(
          'sticky right-0 bg-card px-2 py-1.5',
          hasProblem(job, errorCount) && 'bg-linear-to-r from-rose-500/5 to-rose-500/5',
        )}
      >
        <div className="flex items-center justify-end gap-0.5">
          {isCancellable(job.status) && (
            <Tip text="Cancel bulk operation">
              <Button
                variant="ghost"
                size="icon-sm"
                aria-label="Cancel bulk operation"
                disabled={cancelling}
                onClick={onCancel}
              >
                {cancelling ? <Loader2 className="animate-spin" /> : <Ban />}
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
                    onTranslationDownload({ id: job.id, resultUrl, meta: job.meta });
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
}
