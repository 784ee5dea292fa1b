// The inspect button of a finished import and its dialog: counts of the
// result file's lines and the first lines the platform refused.
import { AlertCircle, Loader2, Search } from 'lucide-react';
import { useState } from 'react';
import { inspectBulkResult } from '@/lib/commands';
import { errorText } from '@/lib/errors';
import { rowName, uploadedLines } from '@/lib/import/uploadedLines';
import type { BulkResultSummary } from '@/lib/models';
import { Alert, AlertDescription } from '@/components/ui/alert';
import { Button } from '@/components/ui/button';
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from '@/components/ui/dialog';
import { Tooltip, TooltipContent, TooltipTrigger } from '@/components/ui/tooltip';
import { Summary } from './ImportResultSummary';

export function ImportResultInspector({
  resultUrl,
  jobId,
  jobName,
}: {
  resultUrl: string;
  jobId: string;
  jobName: string;
}) {
  const [open, setOpen] = useState(false);
  const [loading, setLoading] = useState(false);
  const [summary, setSummary] = useState<{ summary: BulkResultSummary; rowNames: (string | null)[] } | null>(null);
  const [error, setError] = useState<string | null>(null);

  const inspect = async () => {
    setLoading(true);
    setError(null);
    setSummary(null);
    try {
      const result = await inspectBulkResult(resultUrl);
      const lines = await uploadedLines(
        jobId,
        result.firstErrors.map((e) => e.uploadLine ?? e.line),
      ).catch((e: unknown) => {
        // The result shows all the same, its rows unnamed.
        console.warn('[ImportResultInspector] the uploaded lines could not be read:', errorText(e));
        return [];
      });
      setSummary({ summary: result, rowNames: result.firstErrors.map((_, i) => rowName(lines[i])) });
    } catch (e) {
      setError(errorText(e));
    } finally {
      setLoading(false);
    }
  };

  const onOpenChange = (next: boolean) => {
    setOpen(next);
    if (next && !summary && !loading) void inspect();
  };

  return (
    <>
      <Tooltip>
        <TooltipTrigger asChild>
          <Button
            variant="ghost"
            size="icon-sm"
            className="text-muted-foreground"
            aria-label="Inspect per-line errors"
            onClick={() => onOpenChange(true)}
          >
            <Search />
          </Button>
        </TooltipTrigger>
        <TooltipContent>Inspect per-line errors</TooltipContent>
      </Tooltip>
      <Dialog open={open} onOpenChange={onOpenChange}>
        <DialogContent className="shadow-2xl sm:max-w-[42rem]" data-testid="import-inspector">
          <DialogHeader>
            <DialogTitle>Inspect import result</DialogTitle>
            <DialogDescription className="font-mono text-xs">{jobName}</DialogDescription>
          </DialogHeader>
          {loading && (
            <div className="flex items-center gap-2 text-muted-foreground">
              <Loader2 className="size-4 animate-spin" /> Streaming result…
            </div>
          )}
          {error && (
            <Alert variant="destructive">
              <AlertCircle />
              <AlertDescription>{error}</AlertDescription>
            </Alert>
          )}
          {summary && <Summary summary={summary.summary} rowNames={summary.rowNames} />}
          <DialogFooter>
            <Button variant="outline" onClick={() => setOpen(false)}>
              Close
            </Button>
            {summary && <Button onClick={() => void inspect()}>Re-inspect</Button>}
          </DialogFooter>
        </DialogContent>
      </Dialog>
    </>
  );
}
