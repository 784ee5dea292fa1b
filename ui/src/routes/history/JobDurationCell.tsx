import { useEffect, useState } from 'react';
import { formatDuration } from '@/lib/jobTime';
import { isFinished } from '@/lib/jobStatus';
import { cn } from '@/lib/utils';
import type { JobEntry } from '@/state/jobs';

/** How long a job ran, or has been running: an unfinished job's cell redraws itself every second. */
export function JobDurationCell({ job }: { job: JobEntry }) {
  const finished = isFinished(job.status);
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (finished) return;
    setNow(Date.now());
    const timer = window.setInterval(() => setNow(Date.now()), 1000);
    return () => window.clearInterval(timer);
  }, [finished]);

  if (!Number.isFinite(job.timestamp) || (finished && job.completedAt === undefined)) {
    return <span className="text-muted-foreground">—</span>;
  }
  const end = job.completedAt ?? now;
  return (
    <span className={cn('tabular-nums', finished && 'text-muted-foreground')} data-testid="duration">
      {formatDuration(end - job.timestamp)}
    </span>
  );
}
