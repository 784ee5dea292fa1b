// The one CSV reader of the interface. Fixed grammar: comma delimiter, double
// quote, records end at LF, CR or CR LF. Cells are kept exactly as written
// apart from the quoting; nothing is trimmed, typed, padded or cut.
//
// Besides headers and rows it reports quotes that broke the file's shape: a
// quote opening in the middle of a cell, or a quote still open at the end of
// the text. Both make the grammar swallow commas and line breaks into one cell,
// so the import screens refuse such a file instead of writing merged rows.

/** Where a quote opened that did not belong to a properly quoted cell. */
export interface CsvQuoteIssue {
  /** "stray": opened inside a cell that had already begun; "unterminated": still open at the end. */
  kind: 'stray' | 'unterminated';
  /** Character offset of the quote in the text. */
  offset: number;
  /** Physical line of the text the quote stands on, from 1. */
  line: number;
  /** Stored record the quote belongs to: 0 is the header row, n is `rows[n - 1]`. */
  record: number;
}

import { CsvTableScanner } from './csvTable';

export interface ParsedCsv {
  headers: string[];
  rows: string[][];
  quoteIssues: CsvQuoteIssue[];
}

const LF = 10;
const CR = 13;

/** Line numbers are worked out only for the few reported quotes, in one pass over the text before them. */
export function withLines(text: string, issues: Omit<CsvQuoteIssue, 'line'>[]): CsvQuoteIssue[] {
  if (issues.length === 0) return [];
  const order = [...issues].sort((a, b) => a.offset - b.offset);
  const lines = new Map<number, number>();
  let line = 1;
  let i = 0;
  for (const issue of order) {
    for (; i < issue.offset; i++) {
      const c = text.charCodeAt(i);
      if (c === LF || (c === CR && text.charCodeAt(i + 1) !== LF)) line++;
    }
    lines.set(issue.offset, line);
  }
  return issues.map((issue) => ({ ...issue, line: lines.get(issue.offset) ?? 1 }));
}

/** Parses a whole CSV text. Never fails: every text gives headers and rows. */
export function parseCsvText(text: string): ParsedCsv {
  const { table, quoteIssues } = new CsvTableScanner(text).finish();
  return { headers: table.headers, rows: table.rows(), quoteIssues: withLines(text, quoteIssues) };
}
