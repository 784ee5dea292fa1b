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
import { usePlanLinesHolder, useShownPlanLines } from '@/components/import/usePlanLines';
import { productApplyLabel, productPlanHasWork } from '@/lib/import/applyLabels';
import { isImageColumn, isKnownImportColumn } from '@/lib/import/columns';
import { PRODUCTS_INTAKE } from '@/lib/import/intake';
import { productImportSteps, unknownProductParts } from '@/lib/import/steps';
import { useProductMetafieldDefinitions, useVariantMetafieldDefinitions } from '@/lib/lookups/metafieldDefinitions';
import type { MetafieldDefinition } from '@/lib/models';
import type { StoreRecord } from '@/lib/storeRecord';
import { IgnoredColumns, LabelsCard } from './ImportNotices';
import { ProductPlanBuilder, type ProductPlanInput } from './productPlanInput';
import { ProductPlanReview } from './ProductPlanReview';

const NO_DEFINITIONS: MetafieldDefinition[] = [];

/** "/import": an edited product export back to the store. */
export function ImportPage({ currentStore }: { currentStore: StoreRecord | null }) {
  if (!currentStore) return null;
  // A screen of its own for every store: the file is kept per store and the
  // lookups and the plan are made afresh, so nothing planned for one store
  // reaches another.
  return <ProductImport key={currentStore.id} store={currentStore} />;
}

function ProductImport({ store }: { store: StoreRecord }) {
  const { domain, token } = store;
  const productDefs = useProductMetafieldDefinitions(store).data ?? NO_DEFINITIONS;
  const variantDefs = useVariantMetafieldDefinitions(store).data ?? NO_DEFINITIONS;
  const lookups = useImportLookups(domain, token);
  const intake = useImportFile(`import:${store.id}`, PRODUCTS_INTAKE);
  const { file, discard, applyState, sending: applying } = intake;
  const apply = useApplySteps(store, 'products_import', '[ImportPage]', intake.startApply);
  // While the plan is sent, the controls that would swap or discard its file name this note as why they are off.
  const sendingNote = useId();
  const lockedBy = applying ? sendingNote : undefined;
  const applyError = applyState?.state === 'failed' ? applyState.error : null;

  const input = useMemo<ProductPlanInput | null>(
    () => (file ? { file, auth: { domain, token }, productDefs, variantDefs, labels: lookups.labels } : null),
    [file, domain, token, productDefs, variantDefs, lookups.labels],
  );
  // The plan is not kept with the file: it is built again on every visit, and
  // its store lookups asked again, because it describes the store as it was
  // when built and the store may have changed meanwhile (an import applied, an
  // edit in the store's admin). Nor is its own copy of every line it would
  // write held while the screen is not shown.
  const [builder] = useState(() => new ProductPlanBuilder());
  const lines = usePlanLinesHolder();
  const build = useCallback((i: ProductPlanInput) => builder.build(i, lines), [builder, lines]);
  const { plan, error: planError, building } = usePlanBuild(input, build);
  useShownPlanLines(lines, plan);
  const steps = useMemo(() => (plan ? productImportSteps(plan) : []), [plan]);
  const unrunnable = useMemo(() => (plan ? unknownProductParts(plan) : []), [plan]);

  return (
    <div className="mx-auto flex w-full max-w-6xl flex-col gap-4 p-4 sm:p-6" data-testid="import-page">
      <div>
        <h1 className="text-lg font-semibold">Import changes</h1>
        <p className="text-muted-foreground">
          Upload an edited CSV. The <Mono>COMMAND</Mono> column drives each row: <b>CREATE</b>/<b>UPDATE</b> products
          are upserted by handle via <Mono>productSet</Mono>; <b>DELETE</b> rows remove the product. Variant rows
          {' ('}
          <Mono>TYPE=PRODUCT_VARIANT</Mono>) are synced as part of their parent product. Empty cells leave the existing
          value untouched.
        </p>
      </div>

      <LabelsCard lookups={lookups} />

      {lookups.readMetaobjectsMissing && (
        <ScopeAlert scope="read_metaobjects" testId="scope-read-metaobjects">
          Metaobject reference cells written as display names can't be resolved to gids without it. Cells that already
          hold raw <Mono>gid://shopify/Metaobject/…</Mono> values still import fine. To enable label resolution, add{' '}
          <Mono>read_metaobjects</Mono> to the app's Admin API access scopes, reinstall, and reconnect this store.
        </ScopeAlert>
      )}

      {applyState?.state === 'sent' ? (
        <SentNotice sent={applyState} onAnother={discard} />
      ) : !file ? (
        <FileIntake title="Drop your modified CSV here" intake={intake} />
      ) : (
        <>
          <FileBar file={file} onPickAnother={discard} lockedBy={lockedBy} />
          {applying && <SendingNotice id={sendingNote} filename={file.filename} refused={intake.intakeError} />}
          <IgnoredColumns headers={file.headers} />
          {lookups.writeProductsMissing && (
            <ScopeAlert scope="write_products" testId="scope-write-products">
              Imports create, update, and delete products via Shopify mutations that all require this scope — every row
              will fail without it. Add write_products to the app's Admin API access scopes in Shopify admin, reinstall,
              then reconnect this store with the new token.
              {file.headers.some(isImageColumn) && (
                <span className="mt-1 block">
                  This CSV includes image columns — image uploads are part of the same product mutation and also require{' '}
                  <Mono>write_products</Mono>.
                </span>
              )}
            </ScopeAlert>
          )}
          {planError && <ErrorAlert testId="import-plan-error">Couldn't build the import plan: {planError}</ErrorAlert>}
          {plan && <ProductPlanReview plan={plan} />}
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
            faded={(h) => !isKnownImportColumn(h)}
          />
          <ApplyBar
            applying={applying}
            building={building}
            label={productApplyLabel(plan)}
            canApply={productPlanHasWork(plan) && unrunnable.length === 0}
            onApply={() => apply(steps)}
            onDiscard={discard}
            lockedBy={lockedBy}
          />
        </>
      )}
    </div>
  );
}
