import { Loader2 } from 'lucide-react';
import { cn } from '@/lib/utils';
import { Badge } from '@/components/ui/badge';

// The text is the tone's colour drawn a quarter of the way towards the page's text colour: on its
// own tint, and on a tinted row, the plain tone is too faint to read (below 4.5:1).
function tone(status: string): string {
  switch (status) {
    case 'Completed':
      return 'bg-emerald-500/12 text-emerald-800 dark:bg-emerald-500/15 dark:text-emerald-300';
    case 'Created':
    case 'Running':
      return 'bg-primary/12 text-[color-mix(in_oklab,var(--primary)_75%,var(--foreground))] dark:bg-primary/20';
    case 'Failed':
    case 'Cancelled':
      return 'bg-destructive/10 text-[color-mix(in_oklab,var(--destructive)_75%,var(--foreground))] dark:bg-destructive/20';
    default:
      return 'bg-amber-500/12 text-amber-800 dark:bg-amber-500/15 dark:text-amber-300';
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
