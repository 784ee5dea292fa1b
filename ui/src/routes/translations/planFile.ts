// A chosen translations file to its plan, or the text that says why nothing of it is planned.
import { buildTranslationImportPlan, type StoreAuth } from '@/lib/commands';
import { parseCsvText } from '@/lib/csv/parseCsvText';
import { cellsOf } from '@/lib/csv/csvTable';
import { otherKindMessage } from '@/lib/import/csvKind';
import { quoteIssueMessage } from '@/lib/import/intake';
import { foreignRows } from './foreignRows';
import type { PlannedImport } from './ImportPreview';
import { EMPTY_CSV_MESSAGE, guardMessage, nothingToImportMessage } from './messages';

export interface PlanChoice {
  resourceType: string;
  targetLocale: string;
}

export type FilePlan = { planned: PlannedImport } | { message: string };

/** A chosen translations file as read, with the choice it is planned for. */
export interface ChosenFile {
  fileName: string;
  text: string;
  choice: PlanChoice;
}

export async function planTranslationFile(store: StoreAuth, { fileName, text, choice }: ChosenFile): Promise<FilePlan> {
  const csv = parseCsvText(text);
  if (csv.headers.length === 0) return { message: EMPTY_CSV_MESSAGE };
  // A broken quote merges rows into one cell: nothing of such a file is planned.
  const [quoteIssue] = csv.quoteIssues;
  if (quoteIssue) return { message: quoteIssueMessage(text, quoteIssue) };
  const other = otherKindMessage('translations', csv.headers, cellsOf(csv.rows));
  if (other !== null) return { message: other };
  const plan = await buildTranslationImportPlan(store, { ...choice, headers: csv.headers, rows: csv.rows });
  const guard = guardMessage(plan);
  if (guard !== null) return { message: guard };
  if (plan.lineCount === 0) return { message: nothingToImportMessage(plan) };
  return {
    planned: {
      ...choice,
      fileName,
      plan,
      foreign: foreignRows(csv, choice.targetLocale, choice.resourceType),
    },
  };
}
