import { Trash2 } from 'lucide-react';
import { CountCards } from '@/components/import/CountCards';
import { Mono } from '@/components/import/Mono';
import { CoercionErrors, GuardWarnings, NotWritten, UnknownMetafields } from '@/components/import/PlanNotices';
import { Alert, AlertDescription } from '@/components/ui/alert';
import { localised, s } from '@/lib/import/text';
import type { ImportPlan } from '@/lib/models';

/** What a product plan will do: its counts, what it deletes, and what it warns about. */
export function ProductPlanReview({ plan }: { plan: ImportPlan }) {
  return (
    <>
      <CountCards
        className="sm:grid-cols-3 xl:grid-cols-6"
        cards={[
          { title: 'Upsert', count: plan.upsertProductCount, caption: 'create / update' },
          { title: 'Delete', count: plan.deleteProductCount, caption: 'productDelete', tone: 'destructive' },
          {
            title: 'Del. variants',
            count: plan.variantDeleteCount,
            caption: 'productVariantsBulkDelete',
            tone: 'destructive',
          },
          { title: 'Metafields', count: plan.metafieldsCount, caption: 'metafieldsSet', tone: 'primary' },
          { title: 'Unchanged', count: plan.skippedUnchangedRows, caption: 'HASH matched' },
          { title: 'Skipped', count: plan.skippedRows, caption: 'unclassifiable' },
        ]}
      />
      {(plan.deleteProductCount > 0 || plan.variantDeleteCount > 0) && (
        <Alert variant="destructive" data-testid="import-delete-alert">
          <Trash2 />
          <AlertDescription className="block">
            {plan.deleteProductCount > 0 && (
              <>
                <b>{localised(plan.deleteProductCount)}</b> product{s(plan.deleteProductCount)} marked{' '}
                <Mono>COMMAND=DELETE</Mono> will be <b>permanently deleted</b> via a second bulk op that runs after the
                upsert completes.{' '}
              </>
            )}
            {plan.variantDeleteCount > 0 && (
              <>
                <b>{localised(plan.variantDeleteCount)}</b> orphan variant{s(plan.variantDeleteCount)} will be{' '}
                <b>permanently deleted</b> via a <Mono>productVariantsBulkDelete</Mono> phase.{' '}
              </>
            )}
            This can't be undone.
          </AlertDescription>
        </Alert>
      )}
      <GuardWarnings warnings={plan.guardWarnings} />
      <NotWritten notices={plan.notices} />
      <UnknownMetafields names={plan.unknownMetafields} owner="metafield" />
      <CoercionErrors errors={plan.coercionErrors} />
    </>
  );
}
