import { AlertCircle, Loader2, Upload } from 'lucide-react';
import type { TranslationImportPlan } from '@/lib/models';
import { Alert, AlertDescription } from '@/components/ui/alert';
import { Button } from '@/components/ui/button';
import { Card, CardContent } from '@/components/ui/card';
import { foreignRowsMessage, type ForeignRows } from './foreignRows';
import { resourceTypeLabel } from './resourceTypes';

/** A planned translations import, waiting for the user to start it. */
export interface PlannedImport {
  fileName: string;
  resourceType: string;
  targetLocale: string;
  plan: TranslationImportPlan;
  foreign: ForeignRows;
}

interface Props {
  planned: PlannedImport;
  starting: boolean;
  onStart: () => void;
  onDiscard: () => void;
  /** While the plan is being sent: the id of the note that says why it can't be discarded. */
  lockedBy?: string;
}

function Count({ label, value, warn = false }: { label: string; value: number; warn?: boolean }) {
  return (
    // A label that wraps in a narrow window leaves the figures of one row on one line.
    <div className="flex flex-col justify-between gap-0.5 rounded-lg border px-3 py-2" data-testid="plan-count">
      <span className="text-xs text-muted-foreground">{label}</span>
      <span className={warn && value > 0 ? 'text-lg font-semibold text-destructive' : 'text-lg font-semibold'}>
        {value}
      </span>
    </div>
  );
}

export function ImportPreview({ planned, starting, onStart, onDiscard, lockedBy }: Props) {
  const { plan, foreign } = planned;
  const typeLabel = resourceTypeLabel(planned.resourceType);
  const blocked = foreign.count > 0;
  return (
    <Card data-testid="import-preview">
      <CardContent className="flex flex-col gap-3">
        <div>
          <h2 className="font-medium">Ready to import</h2>
          <p className="text-muted-foreground">
            <span className="break-all">{planned.fileName}</span> into{' '}
            <code className="font-mono text-xs">{planned.targetLocale}</code> · {typeLabel}. Nothing is written until
            you start it.
          </p>
        </div>
        <div className="grid grid-cols-2 gap-2 sm:grid-cols-6">
          <Count label="Lines" value={plan.lineCount} />
          <Count label="Unchanged" value={plan.skippedUnchanged} />
          <Count label="Other locale or type" value={foreign.count} warn />
          <Count label="Unmatched" value={plan.unmatchedResources.length} />
          <Count label="Missing field" value={plan.missingDigestKeys.length} />
          <Count label="Empty" value={plan.skippedEmpty} />
        </div>
        {blocked && (
          <Alert variant="destructive" data-testid="foreign-rows">
            <AlertCircle />
            <AlertDescription>{foreignRowsMessage(foreign, planned.targetLocale, typeLabel)}</AlertDescription>
          </Alert>
        )}
        <div className="flex flex-wrap gap-2">
          <Button onClick={onStart} disabled={blocked || starting}>
            {starting ? <Loader2 className="animate-spin" /> : <Upload />}
            Start import
          </Button>
          <Button variant="outline" onClick={onDiscard} disabled={starting} aria-describedby={lockedBy}>
            Discard
          </Button>
        </div>
      </CardContent>
    </Card>
  );
}
