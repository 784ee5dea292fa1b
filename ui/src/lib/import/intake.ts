// Reading a picked or dropped CSV for an import screen: the whole file as
// UTF-8 text, read in steps so the window stays responsive, then the checks
// that refuse a file before anything is planned.
import type { CsvTable, RowCells } from '@/lib/csv/csvTable';
import type { CsvQuoteIssue } from '@/lib/csv/parseCsvText';
import { readCsvTableInSteps } from '@/lib/csv/parseCsvTextInSteps';
import { errorText } from '@/lib/errors';
import { otherKindMessage, type CsvKind } from './csvKind';
import { readFileText } from './fileText';

export interface ParsedImportFile {
  filename: string;
  size: number;
  headers: string[];
  /** The rows, held once as the file's text and where each cell lies in it. */
  rows: CsvTable;
}

export type Intake = { file: ParsedImportFile } | { error: string };

export const EMPTY_CSV_MESSAGE = 'CSV looks empty or unreadable.';

const missingId = (what: string) =>
  `CSV is missing the \`id\` column. Exports from this app include \`id\` in the trailing meta block (alongside TYPE/ORDER/COMMAND) — it's required to match each row back to its ${what}.`;

export const MISSING_ID_PRODUCTS = missingId('product or variant');
export const MISSING_ID_COLLECTIONS = missingId('collection');

/** What an import screen takes: its kind of file, and what it says when the id column is missing. */
export interface IntakeKind {
  kind: CsvKind;
  missingIdMessage: string;
}
export const PRODUCTS_INTAKE: IntakeKind = { kind: 'products', missingIdMessage: MISSING_ID_PRODUCTS };
export const COLLECTIONS_INTAKE: IntakeKind = { kind: 'collections', missingIdMessage: MISSING_ID_COLLECTIONS };

/** The text of the line the quote stands on, cut short, to show where to look. */
function lineText(text: string, offset: number): string {
  const start = Math.max(text.lastIndexOf('\n', offset - 1), text.lastIndexOf('\r', offset - 1)) + 1;
  let end = text.length;
  for (const c of ['\n', '\r']) {
    const at = text.indexOf(c, offset);
    if (at !== -1 && at < end) end = at;
  }
  const line = text.slice(start, end);
  return line.length > 120 ? `${line.slice(0, 120)}…` : line;
}

function where(issue: CsvQuoteIssue): string {
  return issue.record === 0 ? `line ${issue.line} (the header row)` : `line ${issue.line} (row ${issue.record})`;
}

/**
 * A quote that opens mid-cell or never closes makes the grammar read on past
 * commas and line breaks, merging rows into one cell; such a file is refused
 * rather than planned.
 */
export function quoteIssueMessage(text: string, issue: CsvQuoteIssue): string {
  const shown = lineText(text, issue.offset);
  if (issue.kind === 'stray') {
    return `A quote opens in the middle of a cell on ${where(issue)}, so the rows after it would be read into that cell: ${shown} — quote the whole cell and double the quotes inside it (for example "5"" pipe"), then pick the file again.`;
  }
  return `A quote opened on ${where(issue)} is never closed, so everything after it would be read into one cell: ${shown} — close the quote, then pick the file again.`;
}

/** The checks that refuse a parsed text. */
export function checkParsed(
  text: string,
  parsed: { headers: string[]; rows: RowCells; quoteIssues: CsvQuoteIssue[] },
  intake: IntakeKind,
): string | null {
  if (parsed.headers.length === 0) return EMPTY_CSV_MESSAGE;
  const other = otherKindMessage(intake.kind, parsed.headers, parsed.rows);
  if (other) return other;
  if (!parsed.headers.includes('id')) return intake.missingIdMessage;
  const [issue] = parsed.quoteIssues;
  return issue ? quoteIssueMessage(text, issue) : null;
}

export async function readImportFile(file: File, intake: IntakeKind): Promise<Intake> {
  try {
    const text = await readFileText(file);
    const { table, quoteIssues } = await readCsvTableInSteps(text);
    const error = checkParsed(text, { headers: table.headers, rows: table, quoteIssues }, intake);
    if (error) return { error };
    return { file: { filename: file.name, size: file.size, headers: table.headers, rows: table } };
  } catch (e) {
    return { error: errorText(e) };
  }
}
