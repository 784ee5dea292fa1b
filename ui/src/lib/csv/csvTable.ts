// The CSV grammar's one pass, keeping where each cell lies in the text
// instead of a string per cell. A 100,000-row file is then its text and a few
// arrays of offsets: a handful of objects for the garbage collector to walk,
// where millions of cell strings cost hundreds of megabytes and long pauses.
// Cells are read out when asked for (`cell`, `row`), with the same result the
// grammar gives (see parseCsvText.ts).
import type { CsvQuoteIssue } from './parseCsvText';

const QUOTE = 34;
const COMMA = 44;
const LF = 10;
const CR = 13;

// What JSON.stringify writes otherwise than as it stands: quotes, backslashes, control characters
// and (when unpaired) surrogates; a text with any of them is left to JSON.stringify.
// Line breaks are left out: a cell without quotes never holds one, so in the text of plain rows
// they are the breaks between the rows.
// eslint-disable-next-line no-control-regex -- the control characters are what is looked for
const JSON_ESCAPED_BUT_BREAKS = /["\\\u0000-\u0009\u000b\u000c\u000e-\u001f\ud800-\udfff]/;

const BLOCK_BITS = 16;
const BLOCK = 1 << BLOCK_BITS;
const IN_BLOCK = BLOCK - 1;

/**
 * A growable list of offsets, held in blocks of 65,536: growing it adds a
 * block rather than copying everything into an array twice the size, which
 * for the millions of cells of a large file held both arrays at once and left
 * up to half of the last one unused.
 */
class Offsets {
  private readonly blocks: Int32Array[] = [];
  length = 0;
  push(value: number): void {
    const b = this.length >> BLOCK_BITS;
    if (b === this.blocks.length) this.blocks.push(new Int32Array(BLOCK));
    (this.blocks[b] as Int32Array)[this.length & IN_BLOCK] = value;
    this.length += 1;
  }
  pop(): void {
    this.length -= 1;
  }
  /** Offset `k`; 0 outside the list. */
  at(k: number): number {
    if (k < 0 || k >= this.length) return 0;
    return (this.blocks[k >> BLOCK_BITS] as Int32Array)[k & IN_BLOCK] as number;
  }
}

/** The value of a cell whose raw text holds quotes: quoted sections lose their quotes, "" inside one is ". */
function unquote(raw: string): string {
  let out = '';
  let inQuotes = false;
  let from = 0;
  for (let i = 0; i < raw.length; i++) {
    if (raw.charCodeAt(i) !== QUOTE) continue;
    out += raw.slice(from, i);
    if (inQuotes && raw.charCodeAt(i + 1) === QUOTE) {
      out += '"';
      i += 1;
    } else {
      inQuotes = !inQuotes;
    }
    from = i + 1;
  }
  return out + raw.slice(from);
}

/** Data rows read cell by cell: a `CsvTable`, or plain lists of cells through `cellsOf`. */
export interface RowCells {
  readonly length: number;
  /** Cell `column` of row `row`; the empty text beyond the end of the row or for column -1. */
  cell(row: number, column: number): string;
}

/** Data rows that can be handed out a slice at a time: a `CsvTable`, or plain lists of cells. */
export interface RowList {
  readonly length: number;
  slice(from: number, to: number): readonly (readonly string[])[];
}

/** Lists of cells read as `RowCells`. */
export function cellsOf(rows: readonly (readonly string[])[]): RowCells {
  return { length: rows.length, cell: (row, column) => (column < 0 ? '' : (rows[row]?.[column] ?? '')) };
}

/** Where `CsvTable.appendRowsJson` puts its texts: an array, or a writer that keeps them its own way. */
export interface TextOut {
  push(...texts: string[]): void;
}

/** The stored records of a CSV text: the first is the header row, the others the rows. */
export class CsvTable implements RowCells, RowList {
  private readonly text: string;
  // Cell k begins at text[start[k]]; a negative start -(s + 1) marks a cell with quotes.
  private readonly start: Offsets;
  // Record r holds cells first[r] .. first[r + 1] - 1, and its last cell ends at text[last[r]]:
  // the others end at the comma before the next, so an end per cell would hold every offset twice.
  private readonly first: Offsets;
  private readonly last: Offsets;
  readonly headers: string[];

  constructor(text: string, start: Offsets, first: Offsets, last: Offsets) {
    this.text = text;
    this.start = start;
    this.first = first;
    this.last = last;
    this.headers = first.length > 1 ? this.record(0) : [];
  }

  /** The number of data rows (records after the header row). */
  get length(): number {
    return Math.max(0, this.first.length - 2);
  }

  /** Where cell `k` of record `r` ends. */
  private endOf(k: number, r: number): number {
    if (k + 1 >= this.first.at(r + 1)) return this.last.at(r);
    const next = this.start.at(k + 1);
    return (next >= 0 ? next : -next - 1) - 1;
  }

  /** The value of cell `k` of record `r`. */
  private value(k: number, r: number): string {
    const s = this.start.at(k);
    const e = this.endOf(k, r);
    return s >= 0 ? this.text.slice(s, e) : unquote(this.text.slice(-s - 1, e));
  }

  private record(r: number): string[] {
    const cells: string[] = [];
    const last = this.first.at(r + 1);
    for (let k = this.first.at(r); k < last; k++) cells.push(this.value(k, r));
    return cells;
  }

  /** Cell `column` of data row `row`; the empty text beyond the end of the row or for column -1. */
  cell(row: number, column: number): string {
    if (column < 0 || row < 0 || row >= this.length) return '';
    const k = this.first.at(row + 1) + column;
    return k < this.first.at(row + 2) ? this.value(k, row + 1) : '';
  }

  /** The cells of data row `row` (a new list each time). */
  row(row: number): string[] {
    return this.record(row + 1);
  }

  /** Data rows `from` up to `to`, as lists of cells (a slice of the rows as a list would be). */
  slice(from = 0, to = this.length): string[][] {
    const rows: string[][] = [];
    for (let r = Math.max(0, from); r < Math.min(to, this.length); r++) rows.push(this.row(r));
    return rows;
  }

  /** The line break after data row `r`, whose next cell `k` begins the next row; null when more lies between them. */
  private breakAfter(r: number, k: number): string | null {
    const e = this.last.at(r + 1);
    const gap = this.start.at(k) - e;
    if (gap === 2) return this.text.charCodeAt(e) === CR && this.text.charCodeAt(e + 1) === LF ? '\r\n' : null;
    if (gap !== 1) return null;
    const c = this.text.charCodeAt(e);
    return c === LF ? '\n' : c === CR ? '\r' : null;
  }

  /**
   * Appends to `out` the texts that, joined, are `JSON.stringify(this.slice(from, to))` without its
   * brackets: each row's JSON, with a comma between rows. Cells without quotes one after another
   * (in a row, and on into the next rows while the same line break ends each) are written from
   * the text itself when nothing in them is escaped by JSON: their text with each comma written
   * as `","` and each line break as `"],["`. A step's rows then make a few strings, not several
   * per row, whose garbage held the page's memory up by a hundred megabytes while a large file's
   * plan message was written. Nothing here is joined, so the only copy of a cell is the one the
   * caller makes when it joins the texts.
   */
  appendRowsJson(from: number, to: number, out: TextOut): void {
    const lo = Math.max(0, from);
    const hi = Math.min(to, this.length);
    if (lo >= hi) return;
    out.push('[');
    let k = this.first.at(lo + 1);
    for (let r = lo; r < hi;) {
      if (k === this.first.at(r + 2)) {
        r += 1;
        if (r < hi) out.push('],[');
        continue;
      }
      if (k > this.first.at(r + 1)) out.push(',');
      if (this.start.at(k) < 0) {
        out.push(JSON.stringify(this.value(k, r + 1)));
        k += 1;
        continue;
      }
      // Cells k .. j - 1 hold no quotes, the last of them in row jr; `eol` ends each row before it
      // (every record holds a cell, so the cell after a line break begins the next row).
      let j = k + 1;
      let jr = r;
      let eol: string | null = null;
      for (; j < this.first.at(hi + 1) && this.start.at(j) >= 0; j++) {
        if (j < this.first.at(jr + 2)) continue;
        const gap = this.breakAfter(jr, j);
        if (gap === null || (eol !== null && gap !== eol)) break;
        eol = gap;
        jr += 1;
      }
      const raw = this.text.slice(this.start.at(k), this.endOf(j - 1, jr + 1));
      if (!JSON_ESCAPED_BUT_BREAKS.test(raw)) {
        const cells = raw.replaceAll(',', '","');
        out.push('"', eol === null ? cells : cells.replaceAll(eol, '"],["'), '"');
        k = j;
        r = jr;
        continue;
      }
      // Something in them is escaped: each cell as JSON.stringify writes it.
      out.push(JSON.stringify(this.value(k, r + 1)));
      for (k += 1; k < j; k++) {
        if (k === this.first.at(r + 2)) {
          r += 1;
          out.push('],[');
        } else out.push(',');
        out.push(JSON.stringify(this.value(k, r + 1)));
      }
    }
    out.push(']');
  }

  /** Every data row as a list of cells. */
  rows(): string[][] {
    return this.slice();
  }
}

/** One pass over a text that can stop at any offset and resume, so large files can yield to input. */
export class CsvTableScanner {
  private readonly text: string;
  private pos = 0;
  private readonly start = new Offsets();
  private readonly first = new Offsets();
  private readonly last = new Offsets();
  private records = 0;
  private cellStart = 0;
  // Where the cell ended last ends.
  private cellEnd = 0;
  // Set once the current cell has held a quoted section, so a later quote in it is stray.
  private cellQuoted = false;
  private inQuotes = false;
  private openOffset = 0;
  private openRecord = 0;
  private readonly issues: Omit<CsvQuoteIssue, 'line'>[] = [];

  constructor(text: string) {
    this.text = text;
    this.first.push(0);
  }

  get done(): boolean {
    return this.pos >= this.text.length;
  }

  /** Characters consumed so far. */
  get consumed(): number {
    return this.pos;
  }

  /** Cells of the record being read so far. */
  private get open(): number {
    return this.start.length - this.first.at(this.first.length - 1);
  }

  private endCell(at: number): void {
    this.start.push(this.cellQuoted ? -this.cellStart - 1 : this.cellStart);
    this.cellEnd = at;
    this.cellQuoted = false;
  }

  /** Stores the record just ended, unless it is one empty cell. */
  private endRecord(): void {
    if (this.open === 1 && this.lastCellIsEmpty()) {
      this.start.pop();
      return;
    }
    this.first.push(this.start.length);
    this.last.push(this.cellEnd);
    this.records += 1;
  }

  /** Whether the cell just ended is empty. */
  private lastCellIsEmpty(): boolean {
    const s = this.start.at(this.start.length - 1);
    const e = this.cellEnd;
    if (s >= 0) return s === e;
    return unquote(this.text.slice(-s - 1, e)) === '';
  }

  /** Scans on until at least `limit` characters are consumed or the text ends. */
  scanTo(limit: number): void {
    const text = this.text;
    const end = Math.min(limit, text.length);
    let i = this.pos;
    while (i < end) {
      if (this.inQuotes) {
        const q = text.indexOf('"', i);
        if (q === -1) {
          i = text.length;
          break;
        }
        if (text.charCodeAt(q + 1) === QUOTE) i = q + 2;
        else {
          this.inQuotes = false;
          i = q + 1;
        }
        continue;
      }
      let j = i;
      let c = 0;
      while (j < end) {
        c = text.charCodeAt(j);
        if (c === COMMA || c === LF || c === CR || c === QUOTE) break;
        j++;
      }
      if (j >= end) {
        i = j;
        break;
      }
      if (c === QUOTE) {
        if (j > this.cellStart || this.cellQuoted) {
          this.issues.push({ kind: 'stray', offset: j, record: this.records });
        }
        this.inQuotes = true;
        this.cellQuoted = true;
        this.openOffset = j;
        this.openRecord = this.records;
        i = j + 1;
        continue;
      }
      this.endCell(j);
      if (c === COMMA) {
        i = j + 1;
        this.cellStart = i;
        continue;
      }
      this.endRecord();
      i = c === CR && text.charCodeAt(j + 1) === LF ? j + 2 : j + 1;
      this.cellStart = i;
    }
    this.pos = i;
  }

  /** Finishes the text (scanning whatever is left) and returns the table and the quotes that broke its shape. */
  finish(): { table: CsvTable; quoteIssues: Omit<CsvQuoteIssue, 'line'>[] } {
    this.scanTo(this.text.length);
    const at = this.text.length;
    if (at > this.cellStart || this.cellQuoted || this.open > 0) {
      this.endCell(at);
      // A last cell that is empty ends nothing unless its record already holds cells.
      if (this.open === 1 && this.lastCellIsEmpty()) this.start.pop();
      else this.endRecord();
    }
    if (this.inQuotes) {
      this.issues.push({ kind: 'unterminated', offset: this.openOffset, record: this.openRecord });
    }
    const table = new CsvTable(this.text, this.start, this.first, this.last);
    return { table, quoteIssues: this.issues };
  }
}
