import { AlertCircle } from 'lucide-react';
import { useId } from 'react';
import { SendingNotice } from '@/components/import/SendingNotice';
import { SentNotice } from '@/components/import/SentNotice';
import { useDropsWhileSending } from '@/components/import/useDropsWhileSending';
import { errorText } from '@/lib/errors';
import type { StoreRecord } from '@/lib/storeRecord';
import { useKeptState } from '@/state/keptState';
import { Alert, AlertDescription, AlertTitle } from '@/components/ui/alert';
import { ImportPreview } from './ImportPreview';
import { marketName, sourceLocale, targetChoices, targetLocaleFrom } from './locales';
import { useMarkets, useShopLocales } from './lookups';
import { DEFAULT_RESOURCE_TYPE } from './resourceTypes';
import { TranslationButtons } from './TranslationButtons';
import { PrimaryOnlyNotice, TranslationChoices } from './TranslationChoices';
import { useTranslationActions } from './useTranslationActions';

export function TranslationsPage({ currentStore }: { currentStore: StoreRecord | null }) {
  if (!currentStore) return null;
  // Choices belong to one store: another store's locale or market id means nothing there.
  return <TranslationsScreen key={currentStore.id} store={currentStore} />;
}

function TranslationsScreen({ store }: { store: StoreRecord }) {
  const locales = useShopLocales(store);
  const markets = useMarkets(store);
  const localeList = locales.data ?? [];
  const marketList = markets.data ?? [];

  // The choices are kept per store while the window is open, like the export screen's setup.
  const kept = (name: string) => `translations:${store.id}:${name}`;
  const [chosenLocale, setTargetLocale] = useKeptState(kept('locale'), () => '');
  const [resourceType, setResourceType] = useKeptState<string>(kept('resourceType'), () => DEFAULT_RESOURCE_TYPE);
  const [marketId, setMarketId] = useKeptState(kept('market'), () => '');
  const {
    planned,
    sent,
    sendingFile,
    discardPlan,
    exporting,
    importing,
    exportError,
    importMessage,
    runExport,
    planFile,
    startPlanned,
  } = useTranslationActions(store);

  const source = sourceLocale(localeList);
  const choices = targetChoices(localeList);
  // Only a list that was read says the shop has no other locale; a failed read says nothing.
  const primaryOnly = locales.isSuccess && choices.length === 0;

  // Until the user picks one, the target follows the fetched list; a pick is kept while the list holds it.
  const targetLocale = targetLocaleFrom(localeList, chosenLocale);

  // A plan is made for one choice; another choice needs a new plan.
  const choose = (set: (v: string) => void) => (v: string) => {
    set(v);
    discardPlan();
  };

  const onFile = (file: File) => {
    if (targetLocale !== '') planFile(file, { resourceType, targetLocale });
  };
  useDropsWhileSending(sendingFile !== null, onFile);
  // While a plan is sent, the controls that would change or discard it name this note as why they are off.
  const sendingNote = useId();
  const lockedBy = sendingFile !== null ? sendingNote : undefined;
  const onExport = () => {
    if (targetLocale === '') return;
    runExport({ resourceType, targetLocale, marketId: marketId || null, marketName: marketName(marketList, marketId) });
  };

  const noTarget = targetLocale === '';
  // Without a target both actions are off, and name the notice that says why.
  const whyNoTarget = useId();
  const offBecause = noTarget && (locales.isError || primaryOnly) ? whyNoTarget : undefined;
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
        <Alert variant="destructive" data-testid="locales-error" id={noTarget ? whyNoTarget : undefined}>
          <AlertCircle />
          <AlertTitle>Couldn’t load the store’s locales</AlertTitle>
          <AlertDescription>
            <p>{errorText(locales.error)}</p>
            {noTarget && <p>Export and import stay off until the store’s locales are read.</p>}
          </AlertDescription>
        </Alert>
      )}

      {primaryOnly && <PrimaryOnlyNotice id={whyNoTarget} source={source} />}

      <TranslationChoices
        locales={choices}
        localesLoading={locales.isLoading}
        targetLocale={targetLocale}
        onTargetLocale={choose(setTargetLocale)}
        resourceType={resourceType}
        onResourceType={choose(setResourceType)}
        markets={marketList}
        marketId={marketId}
        onMarketId={choose(setMarketId)}
        lockedBy={lockedBy}
      />

      <TranslationButtons
        exporting={exporting}
        importing={importing}
        noTarget={noTarget}
        offBecause={offBecause}
        onExport={onExport}
        onFile={onFile}
        lockedBy={lockedBy}
      />

      {sendingFile !== null && <SendingNotice id={sendingNote} filename={sendingFile} refused={null} />}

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

      {sent && <SentNotice sent={sent} onAnother={discardPlan} />}

      {planned && (
        <ImportPreview
          planned={planned}
          starting={importing}
          onStart={startPlanned}
          onDiscard={discardPlan}
          lockedBy={lockedBy}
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
