import { Info, Loader2 } from 'lucide-react';
import type { useImportLookups } from '@/components/import/useImportLookups';
import { Alert, AlertDescription } from '@/components/ui/alert';
import { Card, CardContent } from '@/components/ui/card';
import { isKnownImportColumn } from '@/lib/import/columns';
import { localised, s } from '@/lib/import/text';

/** The "Metaobject references" card: the labels being fetched, their count, or why they could not be. */
export function LabelsCard({ lookups }: { lookups: ReturnType<typeof useImportLookups> }) {
  const { labels, labelsLoading, labelsError, failedTypes } = lookups;
  let line: string;
  if (labelsLoading) line = 'fetching live metaobject labels…';
  else if (labelsError) line = labelsError;
  else {
    line = `${localised(labels.length)} metaobject label${s(labels.length)} loaded live — used to resolve reference cells written as names`;
  }
  return (
    <Card size="sm" data-testid="labels-card">
      <CardContent className="flex items-start gap-2.5">
        {labelsLoading ? (
          <Loader2 className="mt-0.5 size-4 shrink-0 animate-spin text-muted-foreground" aria-hidden />
        ) : (
          <Info className="mt-0.5 size-4 shrink-0 text-muted-foreground" aria-hidden />
        )}
        <div className="min-w-0">
          <div className="font-medium">Metaobject references</div>
          <div className={labelsError ? 'text-destructive' : 'text-muted-foreground'} data-testid="labels-line">
            {line}
          </div>
          {!labelsLoading && !labelsError && failedTypes.length > 0 && (
            <div className="text-destructive" data-testid="labels-failed-types">
              Labels of {failedTypes.length === 1 ? 'the type' : 'the types'}{' '}
              <span className="font-mono text-[12px]">{failedTypes.join(', ')}</span> could not be fetched: cells naming
              them by label will fail coercion.
            </div>
          )}
        </div>
      </CardContent>
    </Card>
  );
}

/** The columns no import writes, named (the first 8) so the user knows they are left out. */
export function IgnoredColumns({ headers }: { headers: string[] }) {
  const ignored = headers.filter((h) => !isKnownImportColumn(h));
  if (ignored.length === 0) return null;
  return (
    <Alert data-testid="import-ignored-columns">
      <Info />
      <AlertDescription className="block">
        <b>{ignored.length}</b> column{s(ignored.length)} will be ignored (not writeable via Shopify's bulk import or
        unknown): <span className="font-mono text-[12px] break-all">{ignored.slice(0, 8).join(', ')}</span>
        {ignored.length > 8 && '…'}
      </AlertDescription>
    </Alert>
  );
}
