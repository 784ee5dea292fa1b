// The bulk steps of a plan, in the order they must run: writes before
// deletions, so nothing is deleted unless the earlier parts completed.
import type { CollectionImportPlan, ImportPlan, ImportPlanPart } from '@/lib/models';
import type { ImportStep } from '@/state/watcher';

export interface PlannedStep extends ImportStep {
  lineCount: number;
}

type PartOrder<P> = ReadonlyArray<readonly [keyof P, string]>;

export const PRODUCT_STEP_ORDER: PartOrder<ImportPlan> = [
  ['upsert', 'Upsert products'],
  ['metafields', 'Set metafields'],
  ['delete', 'Delete products'],
  ['variantDelete', 'Delete variants'],
];

export const COLLECTION_STEP_ORDER: PartOrder<CollectionImportPlan> = [
  ['create', 'Create collections'],
  ['update', 'Update collections'],
  ['delete', 'Delete collections'],
];

function stepsOf<P>(plan: P, order: PartOrder<P>): PlannedStep[] {
  const steps: PlannedStep[] = [];
  for (const [key, label] of order) {
    const part = plan[key] as ImportPlanPart | null | undefined;
    if (part) steps.push({ mutation: part.mutation, jsonl: part.jsonl, label, lineCount: part.lineCount });
  }
  return steps;
}

export const productImportSteps = (plan: ImportPlan) => stepsOf(plan, PRODUCT_STEP_ORDER);
export const collectionImportSteps = (plan: CollectionImportPlan) => stepsOf(plan, COLLECTION_STEP_ORDER);

const isPart = (v: unknown): v is ImportPlanPart =>
  typeof v === 'object' &&
  v !== null &&
  typeof (v as ImportPlanPart).mutation === 'string' &&
  typeof (v as ImportPlanPart).jsonl === 'string';

function unknownParts<P extends object>(plan: P, order: PartOrder<P>): string[] {
  const known = new Set<PropertyKey>(order.map(([key]) => key));
  return Object.entries(plan)
    .filter(([key, value]) => !known.has(key) && isPart(value))
    .map(([key]) => key);
}

/**
 * Parts of a plan that no step here runs (a planner newer than this screen).
 * Applying the others alone would write half of what was planned, so the
 * screens refuse to apply such a plan.
 */
export const unknownProductParts = (plan: ImportPlan) => unknownParts(plan, PRODUCT_STEP_ORDER);
export const unknownCollectionParts = (plan: CollectionImportPlan) => unknownParts(plan, COLLECTION_STEP_ORDER);

/** The step as the follow-on queue keeps it. */
export const toImportStep = ({ mutation, jsonl, label }: PlannedStep): ImportStep => ({ mutation, jsonl, label });
