// The CSV reader on generated texts and records (fast-check, shrinking a failure to a small case),
// starting from the seed files of tests/fuzz/seeds/csv. With VELMORADA_FUZZ_SECONDS set (the test
// command's fuzz stage) the five properties share that many seconds; otherwise they run a few
// hundred cases each, as part of the unit tests.
import { readdirSync, readFileSync } from 'node:fs';
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { CsvTableScanner } from './csvTable';
import { parseCsvText, withLines, type ParsedCsv } from './parseCsvText';

const propertyMs = (Number(process.env.VELMORADA_FUZZ_SECONDS ?? 0) * 1000) / 5;
const budget =
  propertyMs > 0
    ? { numRuns: Number.MAX_SAFE_INTEGER, interruptAfterTimeLimit: propertyMs, markInterruptAsFailure: false }
    : { numRuns: 300 };
const timeout = propertyMs + 30_000;

const seedDir = new URL('../../../../tests/fuzz/seeds/csv/', import.meta.url);
const seeds = readdirSync(seedDir).map((name) => readFileSync(new URL(name, seedDir), 'utf8'));

// Texts made mostly of the characters the grammar cares about, with some others (wide ones too).
const csvChar = fc.oneof(
  { weight: 6, arbitrary: fc.constantFrom(',', '"', '\r', '\n') },
  { weight: 4, arbitrary: fc.constantFrom('a', 'b', ' ', 'é', '\u2028', '😀', '\uFEFF') },
  { weight: 1, arbitrary: fc.string({ minLength: 1, maxLength: 1, unit: 'binary' }) },
);
const csvText = fc.array(csvChar, { maxLength: 200 }).map((chars) => chars.join(''));

const recordsOf = ({ headers, rows }: ParsedCsv) => (headers.length === 0 ? [] : [headers, ...rows]);

// The way the export writes a cell: quoted when it holds a comma, a quote or a line break.
const written = (cell: string) => (/[",\r\n]/.test(cell) ? `"${cell.replaceAll('"', '""')}"` : cell);

describe('parseCsvText on generated input', () => {
  it(
    'reports no more cells than the text has characters, and its quote issues point at quotes',
    () => {
      fc.assert(
        fc.property(csvText, (text) => {
          const parsed = parseCsvText(text);
          const cells = recordsOf(parsed).reduce((sum, record) => sum + record.length, 0);
          expect(cells).toBeLessThanOrEqual(text.length + 1);
          for (const issue of parsed.quoteIssues) {
            expect(text[issue.offset]).toBe('"');
            expect(issue.line).toBeGreaterThanOrEqual(1);
            expect(issue.record).toBeLessThanOrEqual(recordsOf(parsed).length);
          }
        }),
        { ...budget, examples: seeds.map((text) => [text] as [string]) },
      );
    },
    timeout,
  );

  it(
    'reads a text in steps of any size as it reads it in one pass',
    () => {
      fc.assert(
        fc.property(
          csvText,
          fc.array(fc.integer({ min: 1, max: 16 }), { minLength: 1, maxLength: 8 }),
          (text, steps) => {
            const scanner = new CsvTableScanner(text);
            for (let n = 0; !scanner.done; n++) scanner.scanTo(scanner.consumed + (steps[n % steps.length] ?? 1));
            const { table, quoteIssues } = scanner.finish();
            const stepped: ParsedCsv = {
              headers: table.headers,
              rows: table.rows(),
              quoteIssues: withLines(text, quoteIssues),
            };
            expect(stepped).toEqual(parseCsvText(text));
          },
        ),
        { ...budget, examples: seeds.map((text) => [text, [7, 1, 3]] as [string, number[]]) },
      );
    },
    timeout,
  );

  it(
    'splits a text without quotes at commas and line breaks, skipping empty lines',
    () => {
      fc.assert(
        fc.property(csvText, (raw) => {
          const text = raw.replaceAll('"', 'q');
          const expected = text
            .split(/\r\n|\r|\n/)
            .filter((line) => line !== '')
            .map((line) => line.split(','));
          const parsed = parseCsvText(text);
          expect(recordsOf(parsed)).toEqual(expected);
          expect(parsed.quoteIssues).toEqual([]);
        }),
        budget,
      );
    },
    timeout,
  );

  it(
    'reads back what the export writes, whatever the cells and line ends',
    () => {
      // A record of one empty cell is a blank line, which the reader skips by design.
      const record = fc
        .array(
          fc.array(csvChar, { maxLength: 12 }).map((chars) => chars.join('')),
          { minLength: 1, maxLength: 6 },
        )
        .filter((cells) => !(cells.length === 1 && cells[0] === ''));
      fc.assert(
        fc.property(
          fc.array(record, { maxLength: 8 }),
          fc.constantFrom('\n', '\r\n', '\r'),
          fc.boolean(),
          (records, end, finalEnd) => {
            const text = records.map((cells) => cells.map(written).join(',')).join(end) + (finalEnd ? end : '');
            const parsed = parseCsvText(text);
            expect(recordsOf(parsed)).toEqual(records);
            expect(parsed.quoteIssues).toEqual([]);
          },
        ),
        budget,
      );
    },
    timeout,
  );

  it(
    'writes the JSON of any rows of a table as JSON.stringify writes them',
    () => {
      // Line breaks of every kind, blank lines, quoted and plain cells, and what JSON escapes in them.
      const text = fc
        .array(
          fc.oneof(
            { weight: 4, arbitrary: fc.constantFrom('a', ',', '\n', '\r\n', '\r') },
            { weight: 4, arbitrary: csvChar },
            { weight: 1, arbitrary: fc.constantFrom('\\', '\t', '\ud800') },
          ),
          { maxLength: 200 },
        )
        .map((chars) => chars.join(''));
      fc.assert(
        fc.property(text, fc.nat(12), fc.nat(12), (csv, a, b) => {
          const { table } = new CsvTableScanner(csv).finish();
          for (const [from, to] of [
            [0, table.length],
            [Math.min(a, b), Math.max(a, b)],
          ] as const) {
            const out: string[] = [];
            table.appendRowsJson(from, to, out);
            expect(`[${out.join('')}]`).toBe(JSON.stringify(table.slice(from, to)));
          }
        }),
        { ...budget, examples: seeds.map((seed) => [seed, 1, 3] as [string, number, number]) },
      );
    },
    timeout,
  );
});
