// One of the dashboard's recent jobs: kind, name, status, count, age, and its inspect or download button.
import { Download, Loader2, Upload } from 'lucide-react';
import { formatJobTimestamp, formatRelativeTime } from '@/lib/jobTime';
import type { JobEntry } from '@/state/jobs';
import { Button } from '@/components/ui/button';
import { Tooltip, TooltipContent, TooltipTrigger } from '@/components/ui/tooltip';
import { ImportResultInspector } from '@/routes/history/ImportResultInspector';
import { JobStatusBadge } from '@/routes/history/JobStatusBadge';
import type { BulkDownload } from '@/routes/history/useBulkDownload';

export function RecentJobRow({
  job,
  download,
  onDownload,
}: {
  job: JobEntry;
  download: BulkDownload;
  onDownload: (job: JobEntry, resultUrl: string) => void;
}) {
  const resultUrl = job.resultUrl;
  const busy = download.pending.has(job.id);
  const TypeIcon = job.type === 'Export' ? Download : Upload;
  return (
    <tr className="border-t" data-testid="job-row">
      <td className="px-3 py-2">
        <span className="inline-flex items-center gap-1.5">
          <TypeIcon className="size-4 text-muted-foreground" />
          {job.type}
        </span>
      </td>
      {/* The name takes the room the other columns leave and is cut short there, whole on hover. */}
      <td className="w-full max-w-0 px-3 py-2 font-mono text-xs">
        <span className="block truncate" title={job.name}>
          {job.name}
        </span>
      </td>
      <td className="px-3 py-2">
        <JobStatusBadge status={job.status} />
      </td>
      <td className="px-3 py-2 whitespace-nowrap">{job.count}</td>
      <td className="px-3 py-2 whitespace-nowrap">
        <Tooltip>
          <TooltipTrigger asChild>
            <span>{formatRelativeTime(job.timestamp)}</span>
          </TooltipTrigger>
          <TooltipContent>{formatJobTimestamp(job.timestamp)}</TooltipContent>
        </Tooltip>
      </td>
      <td className="px-3 py-2 text-right">
        {resultUrl && job.type === 'Import' && (
          <ImportResultInspector resultUrl={resultUrl} jobId={job.id} jobName={job.name} />
        )}
        {resultUrl && job.type !== 'Import' && (
          <Tooltip>
            <TooltipTrigger asChild>
              <span className="inline-flex">
                <Button
                  variant="ghost"
                  size="icon-sm"
                  aria-label="Download as CSV"
                  disabled={busy}
                  onClick={() => onDownload(job, resultUrl)}
                >
                  {busy ? <Loader2 className="animate-spin" /> : <Download />}
                </Button>
              </span>
            </TooltipTrigger>
            <TooltipContent>{download.errors[job.id] ?? 'Download as CSV'}</TooltipContent>
          </Tooltip>
        )}
      </td>
    </tr>
  );
}
