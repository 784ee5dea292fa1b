import { FolderTree } from 'lucide-react';
import { useCallback, useId, useMemo, useState } from 'react';
import { ApplyBar } from '@/components/import/ApplyBar';
import { FileBar } from '@/components/import/FileBar';
import { FileIntake } from '@/components/import/FileIntake';
import { Mono } from '@/components/import/Mono';
import { ErrorAlert, ScopeAlert } from '@/components/import/PlanNotices';
import { PreviewTable } from '@/components/import/PreviewTable';
import { SendingNotice } from '@/components/import/SendingNotice';
import { SentNotice } from '@/components/import/SentNotice';
import { StepList } from '@/components/import/StepList';
import { useApplySteps } from '@/components/import/useApplySteps';
import { useImportFile } from '@/components/import/useImportFile';
import { useImportLookups } from '@/components/import/useImportLookups';
import { usePlanBuild } from '@/components/import/usePlanBuild';
import { Alert, AlertDescription } from '@/components/ui/alert';
import { collectionApplyLabel, collectionPlanHasWork } from '@/lib/import/applyLabels';
import { COLLECTIONS_INTAKE } from '@/lib/import/intake';
import { collectionImportSteps, unknownCollectionParts } from '@/lib/import/steps';
import {
  useCollectionMetafieldDefinitions,
  useProductMetafieldDefinitions,
  useVariantMetafieldDefinitions,
} from '@/lib/lookups/metafieldDefinitions';
import type { MetafieldDefinition } from '@/lib/models';
import type { StoreRecord } from '@/lib/storeRecord';
import { CollectionPlanBuilder, type CollectionPlanInput } from './collectionPlanInput';
import { changedMembership, CollectionPlanReview } from './CollectionPlanReview';

const NO_DEFINITIONS: MetafieldDefinition[] = [];

export interface CollectionsImportProps {
  store: StoreRecord;
  /** The preview's caption of a header: the export column's label where there is one. */
  headerLabel?: (header: string) => string;
}

/** The import half of the collections page: an edited collections export back to the store. */
export function CollectionsImport({ store, headerLabel }: CollectionsImportProps) {
  // Mounted afresh for every store: the file is kept per store, the lookups and the plan are made afresh.
  return <CollectionsImportSection key={store.id} store={store} headerLabel={headerLabel} />;
}

function CollectionsImportSection({ store, headerLabel }: CollectionsImportProps) {
  const { domain, token } = store;
  const collectionDefs = useCollectionMetafieldDefinitions(store).data ?? NO_DEFINITIONS;
  const productDefs = useProductMetafieldDefinitions(store).data ?? NO_DEFINITIONS;
  const variantDefs = useVariantMetafieldDefinitions(store).data ?? NO_DEFINITIONS;
  const lookups = useImportLookups(domain, token);
  const intake = useImportFile(`collections-import:${store.id}`, COLLECTIONS_INTAKE);
  const { file, discard, applyState, sending: applying } = intake;
  const apply = useApplySteps(store, 'collections_import', '[CollectionsPage]', intake.startApply);
  // While the plan is sent, the controls that would swap or discard its file name this note as why they are off.
  const sendingNote = useId();
  const lockedBy = applying ? sendingNote : undefined;
  const applyError = applyState?.state === 'failed' ? applyState.error : null;

  const input = useMemo<CollectionPlanInput | null>(
    () =>
      file ? { file, auth: { domain, token }, collectionDefs, productDefs, variantDefs, labels: lookups.labels } : null,
    [file, domain, token, collectionDefs, productDefs, variantDefs, lookups.labels],
  );
  // Built again on every visit from the kept file, never kept: the plan
  // describes the store (its handles, its members) as it was when built.
  const [builder] = useState(() => new CollectionPlanBuilder());
  const build = useCallback((i: CollectionPlanInput) => builder.build(i), [builder]);
  const { plan, error: planError, building } = usePlanBuild(input, build);
  const steps = useMemo(() => (plan ? collectionImportSteps(plan) : []), [plan]);
  const unrunnable = useMemo(() => (plan ? unknownCollectionParts(plan) : []), [plan]);

  return (
    <section className="flex flex-col gap-4" data-testid="collections-import">
      <h2 className="flex items-center gap-2 text-base font-semibold">
        <FolderTree className="size-4 text-primary" aria-hidden />
        Import collections
      </h2>

      {lookups.writeProductsMissing && (
        <ScopeAlert scope="write_products" testId="scope-write-products">
          Collection imports create, update, and delete collections via Shopify mutations that all require this scope —
          every row will fail without it. Add <Mono>write_products</Mono> to the app's Admin API access scopes in
          Shopify admin, reinstall, then reconnect this store with the new token.
        </ScopeAlert>
      )}

      {!lookups.labelsLoading && lookups.failedTypes.length > 0 && (
        <Alert data-testid="labels-failed-types">
          <AlertDescription className="block">
            Labels of {lookups.failedTypes.length === 1 ? 'the metaobject type' : 'the metaobject types'}{' '}
            <span className="font-mono text-[12px]">{lookups.failedTypes.join(', ')}</span> could not be fetched: cells
            naming them by label will fail coercion.
          </AlertDescription>
        </Alert>
      )}

      {applyState?.state === 'sent' ? (
        <SentNotice sent={applyState} onAnother={discard} />
      ) : !file ? (
        <FileIntake title="Drop your modified collections CSV here" intake={intake} />
      ) : (
        <>
          <FileBar file={file} onPickAnother={discard} lockedBy={lockedBy} />
          {applying && <SendingNotice id={sendingNote} filename={file.filename} refused={intake.intakeError} />}
          {planError && <ErrorAlert testId="import-plan-error">Couldn't build the import plan: {planError}</ErrorAlert>}
          {plan && <CollectionPlanReview plan={plan} />}
          {plan && <StepList steps={steps} />}
          {unrunnable.length > 0 && (
            <ErrorAlert testId="import-unknown-parts">
              The plan holds steps this screen cannot run ({unrunnable.join(', ')}); nothing will be applied from it.
            </ErrorAlert>
          )}
          {applyError && <ErrorAlert testId="import-apply-error">{applyError}</ErrorAlert>}
          <PreviewTable
            headers={file.headers}
            rows={file.rows}
            acted={plan ? plan.actedRowIndices : null}
            withPlan={!!plan}
            headerLabel={headerLabel}
          />
          <ApplyBar
            applying={applying}
            building={building}
            label={collectionApplyLabel(plan)}
            canApply={collectionPlanHasWork(plan) && unrunnable.length === 0}
            onApply={() => apply(steps, plan ? changedMembership(plan) : [])}
            onDiscard={discard}
            lockedBy={lockedBy}
          />
        </>
      )}
    </section>
  );
}
