// "Transfer History": the current store's bulk operations with their status,
// result, age and duration, and per job cancel, inspect and download.
import { useState } from 'react';
import type { StoreRecord } from '@/lib/storeRecord';
import { cn } from '@/lib/utils';
import { useJobs } from '@/state/jobList';
import { JobListEmptyRow, StaleJobListNotice } from './JobListMessage';
import { JobRow } from './JobRow';
import { TranslationDownloadDialog, type TranslationJob } from './TranslationDownloadDialog';
import { useBulkDownload } from './useBulkDownload';
import { useCancelJob } from './useCancelJob';

// The last column holds each job's buttons: its header is named for screen readers only.
const HEADERS = ['Type', 'Job', 'Status', 'Result', 'When', 'Duration', 'Actions'];

export function HistoryPage({ currentStore }: { currentStore: StoreRecord | null }) {
  const { jobs, importErrorCounts, importLineCounts, loading, failure } = useJobs();
  const download = useBulkDownload();
  const { cancelling, cancel } = useCancelJob(currentStore);
  const [translationJob, setTranslationJob] = useState<TranslationJob | null>(null);

  if (!currentStore) return null;

  return (
    <div className="flex flex-col gap-4 p-4 sm:p-6" data-testid="history-page">
      <div>
        <h1 className="text-lg font-semibold">Transfer History</h1>
        <p className="text-muted-foreground">
          Audit trail of all import and export operations for{' '}
          <strong className="text-foreground">{currentStore.name}</strong>.
        </p>
      </div>
      {failure && jobs.length > 0 && <StaleJobListNotice failure={failure} />}
      <div className="overflow-x-auto rounded-xl border bg-card">
        <table className="w-full min-w-[600px] text-left" data-testid="history-table">
          <thead className="border-b bg-muted/50 text-xs text-muted-foreground">
            <tr>
              {HEADERS.map((h, i) => (
                <th
                  key={i}
                  className={cn(
                    'px-2 py-2 font-medium whitespace-nowrap lg:px-3',
                    // Kept in view over the scrolled columns with the buttons beneath it (JobRow).
                    i === HEADERS.length - 1 && 'sticky right-0 bg-card bg-linear-to-r from-muted/50 to-muted/50',
                  )}
                >
                  {i === HEADERS.length - 1 ? <span className="sr-only">{h}</span> : h}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {jobs.length === 0 ? (
              <JobListEmptyRow
                loading={loading}
                failure={failure}
                colSpan={HEADERS.length}
                emptyTitle="No transfer history found"
                emptyHint="Perform export or import actions to build history."
              />
            ) : (
              jobs.map((job) => (
                <JobRow
                  key={job.id}
                  job={job}
                  errorCount={importErrorCounts[job.id] ?? 0}
                  lineCount={importLineCounts[job.id]}
                  cancelling={cancelling.has(job.id)}
                  onCancel={() => cancel(job)}
                  download={download}
                  onTranslationDownload={setTranslationJob}
                />
              ))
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
