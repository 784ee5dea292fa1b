// Texts of the translations screen's notifications and messages.
import { counted } from '@/lib/format';
import type { TranslationImportPlan } from '@/lib/models';
import { gidTail } from '@/state/jobs';

export const EMPTY_CSV_MESSAGE = 'CSV looks empty or unreadable.';

export function exportQueuedText(opId: string): string {
  return `Bulk Operation #${gidTail(opId)}`;
}

export function guardMessage(plan: TranslationImportPlan): string | null {
  return plan.guardWarnings.length > 0 ? plan.guardWarnings.join(' ') : null;
}

export function nothingToImportMessage(plan: TranslationImportPlan): string {
  if (plan.skippedUnchanged > 0 && plan.unmatchedResources.length === 0 && plan.missingDigestKeys.length === 0) {
    return `Nothing to import — the ${counted(plan.skippedUnchanged, 'translation')} in the file are the store's current ones; edit a Translated content cell to change it.`;
  }
  let text =
    'Nothing to import — no rows had a non-empty Translated content cell that matched a current translatable field. ';
  if (plan.unmatchedResources.length > 0) {
    text += `${counted(plan.unmatchedResources.length, 'resource')} didn't match the selected type/locale.`;
  }
  return text;
}

/** What a plan leaves out, in a fixed order, each part only when above zero. */
export function skippedParts(plan: TranslationImportPlan): string[] {
  const parts: string[] = [];
  if (plan.unmatchedResources.length > 0) parts.push(`${plan.unmatchedResources.length} unmatched`);
  if (plan.missingDigestKeys.length > 0) parts.push(`${plan.missingDigestKeys.length} missing-field`);
  if (plan.skippedEmpty > 0) parts.push(`${plan.skippedEmpty} empty`);
  if (plan.skippedUnchanged > 0) parts.push(`${plan.skippedUnchanged} unchanged`);
  return parts;
}

export function importQueuedText(opId: string, plan: TranslationImportPlan): string {
  const skipped = skippedParts(plan);
  const tail = skipped.length > 0 ? ` (skipped: ${skipped.join(', ')})` : '';
  return `Bulk Operation #${gidTail(opId)} · ${counted(plan.resourceCount, 'resource')}${tail}`;
}
