import { FolderTree, Trash2 } from 'lucide-react';
import { useCallback, useMemo, useState } from 'react';
import { ApplyBar } from '@/components/import/ApplyBar';
import { CountCards } from '@/components/import/CountCards';
import { FileBar } from '@/components/import/FileBar';
import { FileIntake } from '@/components/import/FileIntake';
import { Mono } from '@/components/import/Mono';
import {
  CoercionErrors,
  ErrorAlert,
  GuardWarnings,
  NotWritten,
  ScopeAlert,
  UnknownMetafields,
} from '@/components/import/PlanNotices';
import { PreviewTable } from '@/components/import/PreviewTable';
import { StepList } from '@/components/import/StepList';
import { useApplySteps } from '@/components/import/useApplySteps';
import { useImportFile } from '@/components/import/useImportFile';
import { useImportLookups } from '@/components/import/useImportLookups';
import { usePlanBuild } from '@/components/import/usePlanBuild';
import { Alert, AlertDescription } from '@/components/ui/alert';
import { collectionApplyLabel, collectionPlanHasWork } from '@/lib/import/applyLabels';
import { COLLECTIONS_INTAKE } from '@/lib/import/intake';
import { collectionImportSteps, unknownCollectionParts } from '@/lib/import/steps';
import { localised, s } from '@/lib/import/text';
import {
  useCollectionMetafieldDefinitions,
  useProductMetafieldDefinitions,
  useVariantMetafieldDefinitions,
} from '@/lib/lookups/metafieldDefinitions';
import type { CollectionImportPlan, CollectionMembershipChange, MetafieldDefinition } from '@/lib/models';
import type { StoreRecord } from '@/lib/storeRecord';
import { CollectionPlanBuilder, type CollectionPlanInput } from './collectionPlanInput';

const NO_DEFINITIONS: MetafieldDefinition[] = [];

export interface CollectionsImportProps {
  store: StoreRecord;
  /** The preview's caption of a header: the export column's label where there is one. */
  headerLabel?: (header: string) => string;
}

/** The import half of the collections page: an edited collections export back to the store. */
export function CollectionsImport({ store, headerLabel }: CollectionsImportProps) {
  // Mounted afresh for every store: switching clears the file, the lookups and the plan.
  return <CollectionsImportSection key={store.id} store={store} headerLabel={headerLabel} />;
}

function CollectionsImportSection({ store, headerLabel }: CollectionsImportProps) {
  const { domain, token } = store;
  const collectionDefs = useCollectionMetafieldDefinitions(store).data ?? NO_DEFINITIONS;
  const productDefs = useProductMetafieldDefinitions(store).data ?? NO_DEFINITIONS;
  const variantDefs = useVariantMetafieldDefinitions(store).data ?? NO_DEFINITIONS;
  const lookups = useImportLookups(domain, token);
  const { applying, applyError, clearApplyError, apply } = useApplySteps(
    store,
    'collections_import',
    '[CollectionsPage]',
  );
  const intake = useImportFile(COLLECTIONS_INTAKE, clearApplyError);
  const { file, discard } = intake;

  const input = useMemo<CollectionPlanInput | null>(
    () =>
      file ? { file, auth: { domain, token }, collectionDefs, productDefs, variantDefs, labels: lookups.labels } : null,
    [file, domain, token, collectionDefs, productDefs, variantDefs, lookups.labels],
  );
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

      {!file ? (
        <FileIntake title="Drop your modified collections CSV here" intake={intake} />
      ) : (
        <>
          <FileBar file={file} onPickAnother={discard} />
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
          />
        </>
      )}
    </section>
  );
}

function CollectionPlanReview({ plan }: { plan: CollectionImportPlan }) {
  return (
    <>
      <CountCards
        className="sm:grid-cols-4"
        cards={[
          { title: 'Create', count: plan.createCount, caption: 'collectionCreate' },
          { title: 'Update', count: plan.updateCount, caption: 'collectionUpdate' },
          { title: 'Delete', count: plan.deleteCount, caption: 'collectionDelete', tone: 'destructive' },
          { title: 'Unchanged', count: plan.skippedUnchangedRows, caption: 'HASH matched' },
        ]}
      />
      {plan.deleteCount > 0 && (
        <Alert variant="destructive" data-testid="import-delete-alert">
          <Trash2 />
          <AlertDescription className="block">
            <b>{localised(plan.deleteCount)}</b> collection{s(plan.deleteCount)} marked <Mono>COMMAND=DELETE</Mono> will
            be <b>permanently deleted</b> via a bulk op that runs after the create/update phases complete. This can't be
            undone.
          </AlertDescription>
        </Alert>
      )}
      <MembershipReview membership={changedMembership(plan)} />
      <GuardWarnings warnings={plan.guardWarnings} />
      <NotWritten notices={plan.notices} />
      <UnknownMetafields names={plan.unknownMetafields} owner="collection metafield" />
      <CoercionErrors errors={plan.coercionErrors} />
    </>
  );
}

/** The collections whose products change, as the membership step sends them. */
const changedMembership = (plan: CollectionImportPlan) =>
  (plan.membership ?? []).filter((m) => m.add.length > 0 || m.remove.length > 0);

function MembershipReview({ membership }: { membership: CollectionMembershipChange[] }) {
  if (membership.length === 0) return null;
  return (
    <div className="rounded-md border p-3 text-sm" data-testid="import-membership">
      <p className="mb-2 font-medium">
        Collection products — added and removed by separate calls after the bulk steps complete
      </p>
      <ul className="flex flex-col gap-1">
        {membership.map((m, i) => (
          <li
            key={`${m.id ?? m.handle ?? ''}-${i}`}
            className="flex flex-wrap items-baseline gap-x-3 break-all"
            data-testid="membership-row"
          >
            <span className="font-mono text-[12px]">{m.handle ?? m.id ?? 'new collection'}</span>
            {m.add.length > 0 && (
              <span className="text-emerald-700 dark:text-emerald-400" data-testid="membership-add">
                +{localised(m.add.length)} product{s(m.add.length)}
              </span>
            )}
            {m.remove.length > 0 && (
              <span className="text-destructive" data-testid="membership-remove">
                −{localised(m.remove.length)} product{s(m.remove.length)}
              </span>
            )}
          </li>
        ))}
      </ul>
    </div>
  );
}
