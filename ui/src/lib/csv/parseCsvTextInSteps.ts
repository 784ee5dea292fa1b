import { nextTurn } from '@/lib/nextTurn';
import { CsvTableScanner, type CsvTable } from './csvTable';
import { withLines, type CsvQuoteIssue } from './parseCsvText';

// A step of this many characters takes a few milliseconds, short enough that
// typing and clicks stay smooth while a large file is read.
const STEP_CHARS = 256 * 1024;

/** The records of a CSV text as a `CsvTable`, read in steps that return to the event loop between them. */
export async function readCsvTableInSteps(
  text: string,
  stepChars: number = STEP_CHARS,
): Promise<{ table: CsvTable; quoteIssues: CsvQuoteIssue[] }> {
  const scanner = new CsvTableScanner(text);
  while (!scanner.done) {
    scanner.scanTo(scanner.consumed + stepChars);
    if (!scanner.done) await nextTurn();
  }
  const { table, quoteIssues } = scanner.finish();
  return { table, quoteIssues: withLines(text, quoteIssues) };
}
