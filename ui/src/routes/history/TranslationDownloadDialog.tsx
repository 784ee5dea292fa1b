// The filter dialog of a translations export: the result's fields, statuses
// and markets as chips, the number of rows that match, and the filtered
// download.
import { AlertCircle, Download, Loader2 } from 'lucide-react';
import { useMutation, useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { prepareTranslationsDownload, saveFileDialog, writeTranslationsCsvFiltered } from '@/lib/commands';
import { errorText } from '@/lib/errors';
import type { JobMeta } from '@/lib/models';
import { notify } from '@/lib/notify';
import { storeKey } from '@/lib/queries';
import type { StoreRecord } from '@/lib/storeRecord';
import { Alert, AlertDescription } from '@/components/ui/alert';
import { Button } from '@/components/ui/button';
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from '@/components/ui/dialog';
import { FacetChipGroup } from './FacetChipGroup';
import { matchingCount, toggleChoice, translationsFileName } from './facets';

export interface TranslationJob {
  id: string;
  resultUrl: string;
  meta?: JobMeta | undefined;
}

export interface TranslationDownloadDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  job: TranslationJob;
  currentStore: StoreRecord;
}

export function TranslationDownloadDialog({ open, onOpenChange, job, currentStore }: TranslationDownloadDialogProps) {
  const [fields, setFields] = useState<string[]>([]);
  const [statuses, setStatuses] = useState<string[]>([]);
  const [markets, setMarkets] = useState<string[]>([]);

  const meta = job.meta;
  const resourceType = meta?.resourceType ?? '';
  const targetLocale = meta?.targetLocale ?? '';
  const marketName = meta?.market?.name ?? null;

  // Read afresh for every opening (the dialog is mounted per opening and its answer not kept):
  // closing it ends the opening, and a late answer of it changes nothing.
  const prepared = useQuery({
    queryKey: storeKey(currentStore, 'translationDownload', job),
    queryFn: () =>
      prepareTranslationsDownload({
        url: job.resultUrl,
        opId: job.id,
        domain: currentStore.domain,
        token: currentStore.token,
        resourceType: job.meta?.resourceType ?? '',
        targetLocale: job.meta?.targetLocale ?? '',
        marketName: job.meta?.market?.name ?? null,
      }),
    enabled: open,
    gcTime: 0,
    retry: false,
  });
  const written = useMutation({
    mutationFn: async () => {
      const destPath = await saveFileDialog(translationsFileName(resourceType, targetLocale));
      if (!destPath) return false;
      await writeTranslationsCsvFiltered({
        opId: job.id,
        destPath,
        domain: currentStore.domain,
        token: currentStore.token,
        resourceType,
        targetLocale,
        marketName,
        filter: { fields, statuses, markets },
      });
      return true;
    },
    onSuccess: (done) => done && onOpenChange(false),
    onError: (e) => void notify('Download failed', errorText(e)),
  });
  const facets = prepared.data ?? null;
  const loading = prepared.isFetching;
  const downloading = written.isPending;
  const failure = written.error ?? prepared.error;
  const error = failure ? errorText(failure) : null;

  const count = matchingCount(facets, { fields, statuses, markets });
  const fmt = (n: number) => n.toLocaleString();
  const disabled = !facets || downloading || (facets.rowCount > 0 && count === 0);

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="sm:max-w-[32rem]" data-testid="translation-download">
        <DialogHeader>
          <DialogTitle>Filter translation export</DialogTitle>
        </DialogHeader>
        {loading && (
          <div className="flex items-center gap-2 text-muted-foreground">
            <Loader2 className="size-4 animate-spin" /> Reading export…
          </div>
        )}
        {error && (
          <Alert variant="destructive">
            <AlertCircle />
            <AlertDescription>{error}</AlertDescription>
          </Alert>
        )}
        {facets && !loading && (
          <div className="flex min-w-0 flex-col gap-3">
            <p className="text-xs text-muted-foreground">
              {facets.rowCount === 0
                ? 'This export has no translatable rows. Downloading writes a header-only CSV.'
                : 'Leave a group empty to allow all of its values. Only matching rows are written.'}
            </p>
            <FacetChipGroup
              title="Field"
              options={facets.fields}
              selected={fields}
              onToggle={(v) => setFields((l) => toggleChoice(l, v))}
            />
            <FacetChipGroup
              title="Status"
              options={facets.statuses}
              selected={statuses}
              onToggle={(v) => setStatuses((l) => toggleChoice(l, v))}
            />
            <FacetChipGroup
              title="Market"
              options={facets.markets}
              selected={markets}
              onToggle={(v) => setMarkets((l) => toggleChoice(l, v))}
            />
            <div data-testid="match-line">
              <span className="font-semibold">{fmt(count)}</span> of {fmt(facets.rowCount)} rows match
            </div>
          </div>
        )}
        <DialogFooter>
          <Button variant="outline" disabled={downloading} onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button disabled={disabled} onClick={() => written.mutate()}>
            {downloading ? <Loader2 className="animate-spin" /> : <Download />}
            Download {fmt(count)} rows
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
