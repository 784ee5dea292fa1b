import type { CollectionImportPlan, ImportPlan } from '@/lib/models';
import { counted } from '@/lib/format';
import { localised, s } from './text';

/** The product apply button's text for a plan. */
export function productApplyLabel(plan: ImportPlan | null): string {
  if (!plan) return 'Apply';
  let text = `Apply ${localised(plan.upsertProductCount)} upsert${s(plan.upsertProductCount)}`;
  if (plan.metafieldsCount > 0) text += ` · ${localised(plan.metafieldsCount)} metafield${s(plan.metafieldsCount)}`;
  if (plan.deleteProductCount > 0)
    text += ` · ${localised(plan.deleteProductCount)} delete${s(plan.deleteProductCount)}`;
  if (plan.variantDeleteCount > 0)
    text += ` · ${localised(plan.variantDeleteCount)} del. variant${s(plan.variantDeleteCount)}`;
  return text;
}

/** Metafield writes alone do not enable Apply: they belong to products the upsert writes. */
export const productPlanHasWork = (plan: ImportPlan | null) =>
  !!plan && (plan.upsertProductCount > 0 || plan.deleteProductCount > 0 || plan.variantDeleteCount > 0);

export function collectionApplyLabel(plan: CollectionImportPlan | null): string {
  if (!plan) return 'Apply';
  const text = `Apply ${counted(plan.createCount, 'create')} · ${counted(plan.updateCount, 'update')}`;
  const withDelete = plan.deleteCount > 0 ? `${text} · ${counted(plan.deleteCount, 'delete')}` : text;
  const changes = membershipChangeCount(plan);
  return changes > 0 ? `${withDelete} · ${localised(changes)} membership` : withDelete;
}

/** Product adds and removes over every collection of the plan. */
export const membershipChangeCount = (plan: CollectionImportPlan) =>
  (plan.membership ?? []).reduce((n, m) => n + m.add.length + m.remove.length, 0);

export const collectionPlanHasWork = (plan: CollectionImportPlan | null) =>
  !!plan && (plan.createCount > 0 || plan.updateCount > 0 || plan.deleteCount > 0 || membershipChangeCount(plan) > 0);
