// The small parts of a history row: the kind's pill, a tooltip, the per-line errors' chip.
import { ArrowDownToLine, ArrowUpFromLine } from 'lucide-react';
import type { ReactElement } from 'react';
import { Tooltip, TooltipContent, TooltipTrigger } from '@/components/ui/tooltip';
import { cn } from '@/lib/utils';

export function TypePill({ type }: { type: string }) {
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
export function Tip({ text, children }: { text: string; children: ReactElement }) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>{children}</TooltipTrigger>
      <TooltipContent>{text}</TooltipContent>
    </Tooltip>
  );
}

export function ErrorChip({ count }: { count: number }) {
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
