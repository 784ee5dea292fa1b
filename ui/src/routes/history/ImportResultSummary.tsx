// What the inspector shows of an import's result file: the line counts and the first refused lines.
import { AlertCircle, CheckCircle2 } from 'lucide-react';
import type { BulkResultSummary } from '@/lib/models';
import { cn } from '@/lib/utils';
import { Alert, AlertDescription } from '@/components/ui/alert';
import { useKeyboardScroll } from '@/components/ui/use-keyboard-scroll';

const GID_PREFIX = 'gid://shopify/';

/** "gid://shopify/Product/7" reads "Product/7"; no target reads "—". */
export function shortTarget(targetId: string): string {
  if (targetId === '') return '—';
  return targetId.startsWith(GID_PREFIX) ? targetId.slice(GID_PREFIX.length) : targetId;
}

/** The note about lines that were not JSON, or null when there are none. */
export function unparseableNote(count: number): string | null {
  if (count <= 0) return null;
  return `${count} unparseable line${count === 1 ? '' : 's'} — Shopify emitted JSON we couldn't decode.`;
}

/**
 * Only a file whose every line was read and none refused applied cleanly: a
 * line that could not be decoded has an unknown outcome.
 */
export function appliedCleanly(s: BulkResultSummary): boolean {
  return s.totalLines > 0 && s.errorCount === 0 && s.unparseableCount === 0;
}

function Tile({ value, caption, className }: { value: number; caption: string; className?: string }) {
  return (
    <div className="rounded-lg border bg-card p-3" data-testid={`tile-${caption.toLowerCase().replace(' ', '-')}`}>
      <div className={cn('text-2xl font-semibold tabular-nums', className)}>{value.toLocaleString()}</div>
      <div className="text-[11px] tracking-wide text-muted-foreground uppercase">{caption}</div>
    </div>
  );
}

/**
 * `rowNames`: the CSV row each of the first refused lines stands for, where the
 * uploaded line names it and this window uploaded it (null elsewhere).
 */
export function Summary({ summary, rowNames }: { summary: BulkResultSummary; rowNames: readonly (string | null)[] }) {
  const note = unparseableNote(summary.unparseableCount);
  const shown = summary.firstErrors.length;
  const scroller = useKeyboardScroll<HTMLDivElement>();
  return (
    <div className="flex min-w-0 flex-col gap-3">
      <div className="grid grid-cols-3 gap-2">
        <Tile value={summary.totalLines} caption="Total lines" />
        <Tile value={summary.successCount} caption="Success" className="text-emerald-600 dark:text-emerald-400" />
        <Tile value={summary.errorCount} caption="Errors" className="text-destructive" />
      </div>
      {note && (
        <Alert className="border-amber-500/40 bg-amber-500/10 text-amber-800 dark:text-amber-300">
          <AlertCircle />
          <AlertDescription className="text-current">{note}</AlertDescription>
        </Alert>
      )}
      {appliedCleanly(summary) && (
        <div className="flex items-center gap-2 text-emerald-600 dark:text-emerald-400" data-testid="applied-cleanly">
          <CheckCircle2 className="size-4" /> Every line applied cleanly.
        </div>
      )}
      {shown > 0 && (
        <div
          ref={scroller}
          className="max-h-[400px] overflow-auto rounded-lg border outline-none focus-visible:ring-[3px] focus-visible:ring-ring/50"
          data-testid="inspector-errors"
        >
          <table className="w-full table-fixed text-left text-xs">
            <thead className="sticky top-0 bg-muted text-muted-foreground">
              <tr>
                <th className="w-12 px-2 py-1.5 font-medium">#</th>
                <th className="w-40 px-2 py-1.5 font-medium">Target</th>
                <th className="px-2 py-1.5 font-medium">Error</th>
              </tr>
            </thead>
            <tbody>
              {summary.firstErrors.map((e, i) => {
                const row = rowNames[i] ?? null;
                return (
                  <tr key={`${e.line}-${i}`} className="border-t align-top">
                    <td className="px-2 py-1.5 tabular-nums">{e.line}</td>
                    <td className="px-2 py-1.5" title={e.targetId || undefined}>
                      {(e.targetId !== '' || row === null) && (
                        <div className="truncate font-mono text-[11px]">{shortTarget(e.targetId)}</div>
                      )}
                      {row !== null && (
                        <div className="truncate" data-testid="failed-row" title={row}>
                          {row}
                        </div>
                      )}
                    </td>
                    <td className="px-2 py-1.5 break-words">{e.message}</td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
      {summary.errorCount > shown && (
        <div className="text-xs text-muted-foreground">
          showing first {shown} of {summary.errorCount} errors
        </div>
      )}
    </div>
  );
}
