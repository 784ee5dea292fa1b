// The filter dialog of a translations export: the result's fields, statuses
// and markets as chips, the number of rows that match, and the filtered
// download.
import { AlertCircle, Download, Loader2 } from 'lucide-react';
import { useEffect, useState } from 'react';
import { prepareTranslationsDownload, saveFileDialog, writeTranslationsCsvFiltered } from '@/lib/commands';
import { errorText } from '@/lib/errors';
import type { JobMeta, TranslationDownloadFacets } from '@/lib/models';
import { notify } from '@/lib/notify';
import type { StoreRecord } from '@/lib/storeRecord';
import { cn } from '@/lib/utils';
import { Alert, AlertDescription } from '@/components/ui/alert';
import { Button } from '@/components/ui/button';
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from '@/components/ui/dialog';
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

export function FacetChipGroup({
  title,
  options,
  selected,
  onToggle,
}: {
  title: string;
  options: readonly string[];
  selected: readonly string[];
  onToggle: (option: string) => void;
}) {
  if (options.length === 0) return null;
  return (
    <div className="flex flex-col gap-1.5" data-testid={`facet-${title.toLowerCase()}`}>
      <div className="flex items-center justify-between">
        <span className="text-xs font-medium">{title}</span>
        <span className="text-xs text-muted-foreground">
          {selected.length === 0 ? 'all' : `${selected.length} selected`}
        </span>
      </div>
      <div className="flex max-h-[10rem] flex-wrap gap-1 overflow-y-auto">
        {options.map((o) => {
          const on = selected.includes(o);
          return (
            <button
              key={o}
              type="button"
              aria-pressed={on}
              onClick={() => onToggle(o)}
              className={cn(
                'rounded-md px-2 py-0.5 font-mono text-[11px] transition-colors',
                on
                  ? 'bg-primary text-primary-foreground'
                  : 'bg-muted text-muted-foreground hover:bg-accent hover:text-accent-foreground',
              )}
            >
              {o}
            </button>
          );
        })}
      </div>
    </div>
  );
}

export function TranslationDownloadDialog({ open, onOpenChange, job, currentStore }: TranslationDownloadDialogProps) {
  const [facets, setFacets] = useState<TranslationDownloadFacets | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [downloading, setDownloading] = useState(false);
  const [fields, setFields] = useState<string[]>([]);
  const [statuses, setStatuses] = useState<string[]>([]);
  const [markets, setMarkets] = useState<string[]>([]);

  const meta = job.meta;
  const resourceType = meta?.resourceType ?? '';
  const targetLocale = meta?.targetLocale ?? '';
  const marketName = meta?.market?.name ?? null;
  const { domain, token } = currentStore;

  useEffect(() => {
    if (!open) return;
    // Closing the dialog or switching the job ends this opening: a late
    // answer of it changes nothing.
    let live = true;
    setFacets(null);
    setError(null);
    setFields([]);
    setStatuses([]);
    setMarkets([]);
    setLoading(true);
    prepareTranslationsDownload({
      url: job.resultUrl,
      opId: job.id,
      domain,
      token,
      resourceType,
      targetLocale,
      marketName,
    })
      .then(
        (answer) => {
          if (live) setFacets(answer);
        },
        (e) => {
          if (live) setError(errorText(e));
        },
      )
      .finally(() => {
        if (live) setLoading(false);
      });
    return () => {
      live = false;
    };
    // The job's id names the result; the other values come with it.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, job.id]);

  const count = matchingCount(facets, { fields, statuses, markets });
  const fmt = (n: number) => n.toLocaleString();
  const disabled = !facets || downloading || (facets.rowCount > 0 && count === 0);

  const download = async () => {
    setDownloading(true);
    try {
      const destPath = await saveFileDialog(translationsFileName(resourceType, targetLocale));
      if (!destPath) return;
      await writeTranslationsCsvFiltered({
        opId: job.id,
        destPath,
        domain,
        token,
        resourceType,
        targetLocale,
        marketName,
        filter: { fields, statuses, markets },
      });
      onOpenChange(false);
    } catch (e) {
      const text = errorText(e);
      setError(text);
      void notify('Download failed', text);
    } finally {
      setDownloading(false);
    }
  };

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
          <Button disabled={disabled} onClick={() => void download()}>
            {downloading ? <Loader2 className="animate-spin" /> : <Download />}
            Download {fmt(count)} rows
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
