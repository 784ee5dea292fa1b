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

export interface ParsedCsv {
  headers: string[];
  rows: string[][];
  quoteIssues: CsvQuoteIssue[];
}

const QUOTE = 34;
const COMMA = 44;
const LF = 10;
const CR = 13;

/** One pass over a text that can stop at any offset and resume, so large files can yield to input. */
export class CsvScanner {
  private readonly text: string;
  private pos = 0;
  private readonly records: string[][] = [];
  private record: string[] = [];
  private cell = '';
  // Set once the current cell has held a quoted section, so a later quote in it is stray.
  private cellQuoted = false;
  private inQuotes = false;
  private openOffset = 0;
  private openRecord = 0;
  private readonly issues: Omit<CsvQuoteIssue, 'line'>[] = [];

  constructor(text: string) {
    this.text = text;
  }

  get done(): boolean {
    return this.pos >= this.text.length;
  }

  /** Characters consumed so far. */
  get consumed(): number {
    return this.pos;
  }

  /** Scans on until at least `limit` characters are consumed or the text ends. */
  scanTo(limit: number): void {
    // The hot loop works on locals and writes them back once at the end.
    const text = this.text;
    const records = this.records;
    const end = Math.min(limit, text.length);
    let record = this.record;
    let cell = this.cell;
    let cellQuoted = this.cellQuoted;
    let i = this.pos;
    while (i < end) {
      if (this.inQuotes) {
        const q = text.indexOf('"', i);
        if (q === -1) {
          cell += text.slice(i);
          i = text.length;
          break;
        }
        cell += text.slice(i, q);
        if (text.charCodeAt(q + 1) === QUOTE) {
          cell += '"';
          i = q + 2;
        } else {
          this.inQuotes = false;
          i = q + 1;
        }
        continue;
      }
      // Outside quotes: a run of plain characters is taken as one slice.
      let j = i;
      let c = 0;
      while (j < end) {
        c = text.charCodeAt(j);
        if (c === COMMA || c === LF || c === CR || c === QUOTE) break;
        j++;
      }
      if (j > i) cell = cell === '' ? text.slice(i, j) : cell + text.slice(i, j);
      if (j >= end) {
        i = j;
        break;
      }
      if (c === QUOTE) {
        if (cell !== '' || cellQuoted) {
          this.issues.push({ kind: 'stray', offset: j, record: records.length });
        }
        this.inQuotes = true;
        cellQuoted = true;
        this.openOffset = j;
        this.openRecord = records.length;
        i = j + 1;
        continue;
      }
      record.push(cell);
      cell = '';
      cellQuoted = false;
      if (c === COMMA) {
        i = j + 1;
        continue;
      }
      if (!(record.length === 1 && record[0] === '')) records.push(record);
      record = [];
      i = c === CR && text.charCodeAt(j + 1) === LF ? j + 2 : j + 1;
    }
    this.pos = i;
    this.record = record;
    this.cell = cell;
    this.cellQuoted = cellQuoted;
  }

  /** Finishes the text (scanning whatever is left) and returns the result. */
  finish(): ParsedCsv {
    this.scanTo(this.text.length);
    const records = this.records;
    if (this.cell !== '' || this.record.length > 0) {
      const last = [...this.record, this.cell];
      if (!(last.length === 1 && last[0] === '')) records.push(last);
      this.record = [];
      this.cell = '';
    }
    if (this.inQuotes) {
      this.issues.push({ kind: 'unterminated', offset: this.openOffset, record: this.openRecord });
    }
    return {
      headers: records[0] ?? [],
      rows: records.slice(1),
      quoteIssues: withLines(this.text, this.issues),
    };
  }
}

/** Line numbers are worked out only for the few reported quotes, in one pass over the text before them. */
function withLines(text: string, issues: Omit<CsvQuoteIssue, 'line'>[]): CsvQuoteIssue[] {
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
  return new CsvScanner(text).finish();
}
