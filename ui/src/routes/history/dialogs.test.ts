import { describe, expect, it } from 'vitest';
import type { BulkResultSummary, TranslationDownloadFacets } from '@/lib/models';
import { appliedCleanly, shortTarget, unparseableNote } from './ImportResultSummary';
import { matchingCount, toggleChoice, translationsFileName } from './facets';

const summary = (over: Partial<BulkResultSummary>): BulkResultSummary => ({
  totalLines: 3,
  successCount: 3,
  errorCount: 0,
  unparseableCount: 0,
  firstErrors: [],
  ...over,
});

describe('inspector texts', () => {
  it.each([
    [summary({}), true],
    [summary({ totalLines: 0, successCount: 0 }), false],
    [summary({ successCount: 2, errorCount: 1 }), false],
    // A line that could not be decoded has an unknown outcome.
    [summary({ successCount: 2, unparseableCount: 1 }), false],
  ])('applied cleanly for %j: %s', (s, clean) => {
    expect(appliedCleanly(s)).toBe(clean);
  });

  it.each([
    [0, null],
    [1, "1 unparseable line — Shopify emitted JSON we couldn't decode."],
    [2, "2 unparseable lines — Shopify emitted JSON we couldn't decode."],
  ])('%i unparseable lines: %s', (n, text) => {
    expect(unparseableNote(n)).toBe(text);
  });

  it.each([
    ['gid://shopify/Product/7', 'Product/7'],
    ['', '—'],
    ['gid://shopify/ProductVariant/gid://shopify/x', 'ProductVariant/gid://shopify/x'],
  ])('target %s reads %s', (id, text) => {
    expect(shortTarget(id)).toBe(text);
  });
});

// Rows of a small export as (field, status, market); the facets are built
// from them the way the native side does, and the count must equal a filter
// over the rows themselves.
const ROWS: Array<[string, string, string]> = [
  ['title', 'missing', '(all markets)'],
  ['title', 'up_to_date', 'Europe'],
  ['body_html', 'missing', 'Europe'],
  ['body_html', 'outdated', '(all markets)'],
  ['title', 'missing', '(all markets)'],
  ['handle', 'n/a', 'Europe'],
];

function facetsOf(rows: Array<[string, string, string]>): TranslationDownloadFacets {
  const distinct = (i: 0 | 1 | 2) => [...new Set(rows.map((r) => r[i]))].sort();
  const fields = distinct(0);
  const statuses = distinct(1);
  const markets = distinct(2);
  const combos = new Map<string, { field: number; status: number; market: number; n: number }>();
  for (const [f, s, m] of rows) {
    const key = `${f}|${s}|${m}`;
    const c = combos.get(key) ?? {
      field: fields.indexOf(f),
      status: statuses.indexOf(s),
      market: markets.indexOf(m),
      n: 0,
    };
    c.n++;
    combos.set(key, c);
  }
  return { fields, statuses, markets, rowCount: rows.length, combos: [...combos.values()] };
}

describe('matchingCount', () => {
  const facets = facetsOf(ROWS);
  const brute = (fields: string[], statuses: string[], markets: string[]) =>
    ROWS.filter(
      ([f, s, m]) =>
        (fields.length === 0 || fields.includes(f)) &&
        (statuses.length === 0 || statuses.includes(s)) &&
        (markets.length === 0 || markets.includes(m)),
    ).length;

  it.each<[string[], string[], string[]]>([
    [[], [], []],
    [['title'], [], []],
    [['title', 'handle'], [], []],
    [[], ['missing'], []],
    [[], [], ['Europe']],
    [['title'], ['missing'], ['(all markets)']],
    [['body_html'], ['up_to_date'], []],
    [['handle'], ['n/a', 'missing'], ['Europe', '(all markets)']],
  ])('fields %j statuses %j markets %j', (fields, statuses, markets) => {
    expect(matchingCount(facets, { fields, statuses, markets })).toBe(brute(fields, statuses, markets));
  });

  it('is 0 without facets and for an export without rows', () => {
    expect(matchingCount(null, { fields: [], statuses: [], markets: [] })).toBe(0);
    expect(matchingCount(facetsOf([]), { fields: [], statuses: [], markets: [] })).toBe(0);
  });
});

describe('choices and file name', () => {
  it('keeps the order of choosing and takes a value out again', () => {
    expect(toggleChoice(toggleChoice(['b'], 'a'), 'c')).toEqual(['b', 'a', 'c']);
    expect(toggleChoice(['b', 'a', 'c'], 'a')).toEqual(['b', 'c']);
  });
  it.each([
    ['PRODUCT', 'fr', 'translations-PRODUCT-fr.csv'],
    ['', '', 'translations--.csv'],
  ])('%s %s gives %s', (r, l, name) => {
    expect(translationsFileName(r, l)).toBe(name);
  });
});
