import { useMemo } from 'react';
import type { RowList } from '@/lib/csv/csvTable';
import { localised, previewRows, s } from '@/lib/import/text';
import { cn } from '@/lib/utils';
import { useKeyboardScroll } from '@/components/ui/use-keyboard-scroll';

const SHOWN = 5;

/**
 * The first rows the plan acts on (or all rows without a plan), one column per header in file order.
 * A faded header is set in light italics: faded by opacity it fell below a readable contrast.
 */
export function PreviewTable({
  headers,
  rows,
  acted,
  withPlan,
  headerLabel = (h) => h,
  faded = () => false,
}: {
  headers: string[];
  rows: RowList;
  /** The rows the plan acts on, or null without a plan. */
  acted: readonly number[] | null;
  withPlan: boolean;
  headerLabel?: (header: string) => string;
  faded?: (header: string) => boolean;
}) {
  // Only the rows shown are gathered, once per file and plan: a large file is not copied per render.
  const { shown, total } = useMemo(() => previewRows(rows, acted, SHOWN), [rows, acted]);
  const scroller = useKeyboardScroll<HTMLDivElement>();
  return (
    <div className="overflow-hidden rounded-lg border" data-testid="import-preview">
      <div ref={scroller} className="overflow-x-auto outline-none focus-visible:ring-[3px] focus-visible:ring-ring/50">
        <table className="w-full text-left text-xs">
          <thead className="bg-muted/50">
            <tr>
              {headers.map((h, i) => (
                <th
                  key={i}
                  className={cn(
                    'px-2 py-1.5 font-medium whitespace-nowrap text-muted-foreground',
                    faded(h) && 'font-normal italic',
                  )}
                >
                  {headerLabel(h)}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {shown.map((row, r) => (
              <tr key={r} className="border-t">
                {headers.map((_h, c) => (
                  <td key={c} className="max-w-[200px] truncate px-2 py-1 font-mono" title={row[c] || undefined}>
                    {row[c] ?? ''}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      {total > SHOWN && (
        <div className="border-t px-2 py-1.5 text-xs text-muted-foreground" data-testid="import-preview-footer">
          showing first {SHOWN} of {localised(total)} row{s(total)}
          {withPlan ? ' to import' : ''}
        </div>
      )}
    </div>
  );
}
