import { Trash2 } from 'lucide-react';
import { CountCards } from '@/components/import/CountCards';
import { Mono } from '@/components/import/Mono';
import { CoercionErrors, GuardWarnings, NotWritten, UnknownMetafields } from '@/components/import/PlanNotices';
import { Alert, AlertDescription } from '@/components/ui/alert';
import { localised, s } from '@/lib/import/text';
import type { CollectionImportPlan, CollectionMembershipChange } from '@/lib/models';

/** What a collections plan will do: its counts, deletions, product membership changes and warnings. */
export function CollectionPlanReview({ plan }: { plan: CollectionImportPlan }) {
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
export const changedMembership = (plan: CollectionImportPlan) =>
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
