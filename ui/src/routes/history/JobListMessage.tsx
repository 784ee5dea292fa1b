// What a table of jobs shows in place of its rows (the wait for the store's first list, why the
// list could not be read, or that the store has no jobs yet), and, above rows kept from an earlier
// read, that the latest read failed: an empty table never stands for a list that was not read.
import { AlertCircle, History, Loader2 } from 'lucide-react';
import { Alert, AlertDescription } from '@/components/ui/alert';

interface EmptyRowProps {
  loading: boolean;
  failure: string | null;
  colSpan: number;
  /** What the store's empty list is called, and what fills it. */
  emptyTitle: string;
  emptyHint: string;
}

export function JobListEmptyRow({ loading, failure, colSpan, emptyTitle, emptyHint }: EmptyRowProps) {
  const [Icon, title, hint] = failure
    ? [AlertCircle, 'Couldn’t load the jobs', failure]
    : loading
      ? [Loader2, 'Loading jobs…', null]
      : [History, emptyTitle, emptyHint];
  return (
    <tr>
      <td colSpan={colSpan} className="px-3 py-10 text-center">
        <div
          role={failure ? 'alert' : 'status'}
          className={
            failure
              ? 'flex flex-col items-center gap-1.5 text-destructive'
              : 'flex flex-col items-center gap-1.5 text-muted-foreground'
          }
          data-testid="job-list-message"
        >
          <Icon className={loading && !failure ? 'size-6 animate-spin opacity-60' : 'size-6 opacity-60'} />
          <span className={failure ? 'font-medium' : 'font-medium text-foreground'}>{title}</span>
          {hint && <span className="text-xs break-words">{hint}</span>}
        </div>
      </td>
    </tr>
  );
}

/** Above a list kept from an earlier read while the latest read fails. */
export function StaleJobListNotice({ failure }: { failure: string }) {
  return (
    <Alert variant="destructive" data-testid="job-list-stale">
      <AlertCircle />
      <AlertDescription>Couldn’t refresh the jobs: {failure}. The list shows them as last read.</AlertDescription>
    </Alert>
  );
}
