import { Loader2 } from 'lucide-react';
import { cn } from '@/lib/utils';
import { Badge } from '@/components/ui/badge';

function tone(status: string): string {
  switch (status) {
    case 'Completed':
      return 'bg-emerald-500/12 text-emerald-700 dark:bg-emerald-500/15 dark:text-emerald-400';
    case 'Created':
    case 'Running':
      return 'bg-primary/12 text-primary dark:bg-primary/20';
    case 'Failed':
    case 'Cancelled':
      return 'bg-destructive/10 text-destructive dark:bg-destructive/20';
    default:
      return 'bg-amber-500/12 text-amber-700 dark:bg-amber-500/15 dark:text-amber-400';
  }
}

/** The status pill of a job; the platform's status text unchanged. */
export function JobStatusBadge({ status }: { status: string }) {
  const active = status === 'Created' || status === 'Running';
  return (
    // The outline variant has no hover colours, so the pill keeps its tone
    // under the pointer.
    <Badge variant="outline" data-status={status} className={cn('border-transparent', tone(status))}>
      {active && <Loader2 className="animate-spin" />}
      {status}
    </Badge>
  );
}
