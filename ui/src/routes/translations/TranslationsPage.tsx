import { useNavigate } from '@tanstack/react-router';
import { AlertCircle, Download, Info, Languages, Loader2, Upload } from 'lucide-react';
import { useRef, useState, type ChangeEvent, type ReactNode } from 'react';
import { buildTranslationImportPlan, startTranslationsBulkExport } from '@/lib/commands';
import { parseCsvText } from '@/lib/csv/parseCsvText';
import { errorText } from '@/lib/errors';
import { otherKindMessage } from '@/lib/import/csvKind';
import { quoteIssueMessage } from '@/lib/import/intake';
import { notify } from '@/lib/notify';
import type { StoreRecord } from '@/lib/storeRecord';
import { startBulkImport } from '@/state/startBulkImport';
import { useJobActions } from '@/state/jobList';
import { Alert, AlertDescription, AlertTitle } from '@/components/ui/alert';
import { Button } from '@/components/ui/button';
import { Card, CardContent } from '@/components/ui/card';
import { Label } from '@/components/ui/label';
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/components/ui/select';
import { Tooltip, TooltipContent, TooltipTrigger } from '@/components/ui/tooltip';
import { foreignRows } from './foreignRows';
import { ImportPreview, type PlannedImport } from './ImportPreview';
import { defaultTargetLocale, marketName, sourceLocale, targetChoices } from './locales';
import { useMarkets, useShopLocales } from './lookups';
import {
  EMPTY_CSV_MESSAGE,
  exportQueuedText,
  guardMessage,
  importQueuedText,
  nothingToImportMessage,
} from './messages';
import { DEFAULT_RESOURCE_TYPE, translationResourceTypes } from './resourceTypes';

const ALL_MARKETS = '__all__';

export function TranslationsPage({ currentStore }: { currentStore: StoreRecord | null }) {
  if (!currentStore) return null;
  // Choices belong to one store: another store's locale or market id means nothing there.
  return <TranslationsScreen key={currentStore.id} store={currentStore} />;
}

function Row({ label, icon, children }: { label: string; icon?: ReactNode; children: ReactNode }) {
  return (
    <div className="flex flex-wrap items-center justify-between gap-2">
      <Label className="gap-1.5">
        {icon}
        {label}
      </Label>
      {children}
    </div>
  );
}

function WithTooltip({ text, children }: { text: string; children: ReactNode }) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <span className="inline-flex">{children}</span>
      </TooltipTrigger>
      <TooltipContent>{text}</TooltipContent>
    </Tooltip>
  );
}

function TranslationsScreen({ store }: { store: StoreRecord }) {
  const { domain, token } = store;
  const { fetchBulkOperations } = useJobActions();
  const navigate = useNavigate();
  const locales = useShopLocales(store);
  const markets = useMarkets(store);
  const localeList = locales.data ?? [];
  const marketList = markets.data ?? [];

  const [chosenLocale, setTargetLocale] = useState('');
  const [resourceType, setResourceType] = useState(DEFAULT_RESOURCE_TYPE);
  const [marketId, setMarketId] = useState('');
  const [exporting, setExporting] = useState(false);
  const [importing, setImporting] = useState(false);
  const [exportError, setExportError] = useState<string | null>(null);
  const [importMessage, setImportMessage] = useState<string | null>(null);
  const [planned, setPlanned] = useState<PlannedImport | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);

  const source = sourceLocale(localeList);
  const choices = targetChoices(localeList);
  const primaryOnly = !locales.isLoading && choices.length === 0;

  // Until the user picks one, the target follows the fetched list; a pick is never replaced.
  const targetLocale = chosenLocale !== '' ? chosenLocale : defaultTargetLocale(localeList);

  // A plan is made for one choice; another choice needs a new plan.
  const choose = (set: (v: string) => void) => (v: string) => {
    set(v);
    setPlanned(null);
  };

  const runExport = async () => {
    if (targetLocale === '') return;
    setExporting(true);
    // A new attempt clears what the last attempt of either kind left on the screen.
    setExportError(null);
    setImportMessage(null);
    try {
      const op = await startTranslationsBulkExport(
        { domain, token },
        { resourceType, targetLocale, marketId: marketId || null, marketName: marketName(marketList, marketId) },
      );
      await fetchBulkOperations();
      void notify('Translations export queued', exportQueuedText(op.id));
      void navigate({ to: '/history' });
    } catch (e) {
      const text = errorText(e);
      console.error('[TranslationsPage] export failed:', text);
      setExportError(text);
      void notify('Export failed', text);
    } finally {
      setExporting(false);
    }
  };

  const importFailed = (e: unknown) => {
    const text = errorText(e);
    console.error('[TranslationsPage] import failed:', text);
    setImportMessage(text);
    void notify('Import failed', text);
  };

  const planFile = async (file: File) => {
    if (targetLocale === '') return;
    const choice = { resourceType, targetLocale };
    setImportMessage(null);
    setExportError(null);
    setPlanned(null);
    setImporting(true);
    try {
      const text = await file.text();
      const csv = parseCsvText(text);
      if (csv.headers.length === 0) {
        setImportMessage(EMPTY_CSV_MESSAGE);
        return;
      }
      // A broken quote merges rows into one cell: nothing of such a file is planned.
      const [quoteIssue] = csv.quoteIssues;
      if (quoteIssue) {
        setImportMessage(quoteIssueMessage(text, quoteIssue));
        return;
      }
      const other = otherKindMessage('translations', csv.headers, csv.rows);
      if (other !== null) {
        setImportMessage(other);
        return;
      }
      const plan = await buildTranslationImportPlan(
        { domain, token },
        { ...choice, headers: csv.headers, rows: csv.rows },
      );
      const guard = guardMessage(plan);
      if (guard !== null) {
        setImportMessage(guard);
        return;
      }
      if (plan.lineCount === 0) {
        setImportMessage(nothingToImportMessage(plan));
        return;
      }
      setPlanned({
        ...choice,
        fileName: file.name,
        plan,
        foreign: foreignRows(csv, choice.targetLocale, choice.resourceType),
      });
    } catch (e) {
      importFailed(e);
    } finally {
      setImporting(false);
    }
  };

  const onFileChosen = (e: ChangeEvent<HTMLInputElement>) => {
    const file = e.target.files?.[0];
    // Reset, so that choosing the same file again is a new choice.
    e.target.value = '';
    if (file) void planFile(file);
  };

  const startPlanned = async () => {
    if (!planned || planned.foreign.count > 0) return;
    const { plan } = planned;
    setImportMessage(null);
    setExportError(null);
    setImporting(true);
    try {
      const op = await startBulkImport(domain, token, plan.mutation, plan.jsonl, {
        kind: 'translations_import',
        resourceType: planned.resourceType,
        targetLocale: planned.targetLocale,
      });
      await fetchBulkOperations();
      void notify('Translations import queued', importQueuedText(op.id, plan));
      setPlanned(null);
      void navigate({ to: '/history' });
    } catch (e) {
      importFailed(e);
    } finally {
      setImporting(false);
    }
  };

  const noTarget = targetLocale === '';
  return (
    <div className="mx-auto flex max-w-3xl flex-col gap-4 p-6">
      <div>
        <h1 className="text-lg font-semibold">Translations</h1>
        <p className="text-muted-foreground">
          Export translations to a Shopify-compat CSV, edit in your spreadsheet or translation tool of choice, then
          import the edited file back. Source locale: <code className="font-mono text-xs">{source}</code>.
        </p>
      </div>

      {locales.isError && (
        <Alert variant="destructive" data-testid="locales-error">
          <AlertCircle />
          <AlertDescription>{errorText(locales.error)}</AlertDescription>
        </Alert>
      )}

      {primaryOnly && (
        <Alert data-testid="primary-only">
          <Info />
          <AlertDescription>
            <p>
              This shop only has the primary locale (<code className="font-mono text-xs">{source}</code>) configured.
              Add target locales in Shopify admin (Settings → Languages) before translating content. Export and import
              stay off until a target locale exists.
            </p>
          </AlertDescription>
        </Alert>
      )}

      <Card>
        <CardContent className="flex flex-col gap-3">
          <Row label="Target locale" icon={<Languages className="size-4" />}>
            <Select
              value={targetLocale}
              onValueChange={choose(setTargetLocale)}
              disabled={locales.isLoading || choices.length === 0}
            >
              <SelectTrigger className="w-[260px] max-w-full" aria-label="Target locale">
                <SelectValue placeholder={locales.isLoading ? 'Loading…' : 'Pick a locale'} />
              </SelectTrigger>
              <SelectContent>
                {choices.map((l) => (
                  <SelectItem key={l.locale} value={l.locale}>
                    {l.name} ({l.locale})
                    {!l.published && <span className="text-xs text-muted-foreground">· draft</span>}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </Row>
          <Row label="Resource type">
            <Select value={resourceType} onValueChange={choose(setResourceType)}>
              <SelectTrigger className="w-[260px] max-w-full" aria-label="Resource type">
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                {translationResourceTypes.map((t) => (
                  <SelectItem key={t.value} value={t.value}>
                    {t.label}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </Row>
          <Row label="Market">
            <Select
              value={marketId === '' ? ALL_MARKETS : marketId}
              onValueChange={choose((v) => setMarketId(v === ALL_MARKETS ? '' : v))}
            >
              <SelectTrigger className="w-[260px] max-w-full" aria-label="Market">
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                <SelectItem value={ALL_MARKETS}>All markets</SelectItem>
                {marketList.map((m) => (
                  <SelectItem key={m.id} value={m.id}>
                    {m.name}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </Row>
        </CardContent>
      </Card>

      <div className="flex flex-wrap gap-2">
        <WithTooltip text="Kick off a Shopify bulk operation. The job will appear in History — download the CSV once it's Completed.">
          <Button onClick={() => void runExport()} disabled={exporting || noTarget}>
            {exporting ? <Loader2 className="animate-spin" /> : <Download />}
            Export to CSV
          </Button>
        </WithTooltip>
        <WithTooltip text="Upload an edited CSV. Translations are written back via a Shopify bulk mutation; the job appears in History.">
          <Button variant="outline" onClick={() => fileInput.current?.click()} disabled={importing || noTarget}>
            {importing ? <Loader2 className="animate-spin" /> : <Upload />}
            Import from CSV
          </Button>
        </WithTooltip>
        <input
          ref={fileInput}
          type="file"
          accept=".csv,text/csv"
          className="hidden"
          data-testid="translations-file"
          onChange={onFileChosen}
        />
      </div>

      {exportError !== null && (
        <Alert variant="destructive" data-testid="export-error">
          <AlertCircle />
          <AlertTitle>Export failed</AlertTitle>
          <AlertDescription>{exportError}</AlertDescription>
        </Alert>
      )}

      {importMessage !== null && (
        <Alert variant="destructive" data-testid="import-message">
          <AlertCircle />
          <AlertDescription>{importMessage}</AlertDescription>
        </Alert>
      )}

      {planned && (
        <ImportPreview
          planned={planned}
          starting={importing}
          onStart={() => void startPlanned()}
          onDiscard={() => setPlanned(null)}
        />
      )}

      <p className="text-xs text-muted-foreground">
        CSV columns:{' '}
        <code className="font-mono">
          Type, Identification, Field, Locale, Market, Status, Default content, Translated content
        </code>{' '}
        — same shape Shopify Admin's own translation export uses, so the file round-trips through their importer too.
      </p>
    </div>
  );
}
