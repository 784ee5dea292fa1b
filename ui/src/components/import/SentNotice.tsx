import { CheckCircle2 } from 'lucide-react';
import { Alert, AlertDescription, AlertTitle } from '@/components/ui/alert';
import { Button } from '@/components/ui/button';
import { gidTail } from '@/state/jobs';
import { useJobs } from '@/state/jobList';
import type { ApplyState } from './keptImport';

type Sent = Extract<ApplyState, { state: 'sent' }>;

/**
 * A file whose plan was sent, found on coming back to its screen: what was
 * started and how its first step stands in the job list, never its plan again.
 */
export function SentNotice({ sent, onAnother }: { sent: Sent; onAnother: () => void }) {
  const { jobs } = useJobs();
  const [first, ...rest] = sent.steps;
  const status = sent.opId ? jobs.find((j) => j.id === sent.opId)?.status : undefined;
  return (
    <Alert data-testid="import-sent">
      <CheckCircle2 />
      <AlertTitle className="break-all">{sent.filename} was sent to the store</AlertTitle>
      <AlertDescription className="block">
        {sent.opId === null ? (
          <p>Its collection membership changes were applied.</p>
        ) : (
          <p data-testid="import-sent-status">
            {first} · Bulk Operation #{gidTail(sent.opId)}
            {status ? `: ${status}` : ''}.
            {rest.length > 0 && ` Then ${rest.join(', ')}, each started once the step before it completes.`}
          </p>
        )}
        <p>History shows every step and its result.</p>
        <Button type="button" variant="outline" size="sm" className="mt-2" onClick={onAnother}>
          Import another file
        </Button>
      </AlertDescription>
    </Alert>
  );
}
