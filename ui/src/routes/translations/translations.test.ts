import { describe, expect, it } from 'vitest';
import type { ShopLocale, TranslationImportPlan } from '@/lib/models';
import { foreignRows } from './foreignRows';
import { marketName, sourceLocale, targetLocaleFrom } from './locales';
import { exportQueuedText, guardMessage, importQueuedText, nothingToImportMessage } from './messages';

const plan = (over: Partial<TranslationImportPlan> = {}): TranslationImportPlan => ({
  jsonl: '{}',
  mutation: 'mutation',
  lineCount: 12,
  resourceCount: 12,
  skippedEmpty: 0,
  skippedRows: 0,
  skippedOtherLocale: 0,
  skippedUnchanged: 0,
  unmatchedResources: [],
  missingDigestKeys: [],
  guardWarnings: [],
  ...over,
});

const ids = (n: number, prefix = 'gid://shopify/Product/') => Array.from({ length: n }, (_, i) => `${prefix}${i}`);
const op = 'gid://shopify/BulkOperation/812';

describe('import queued notification text', () => {
  it.each([
    ['nothing skipped', {}, 'Bulk Operation #812 · 12 resources'],
    [
      'unmatched and empty',
      { unmatchedResources: ids(2), skippedEmpty: 5 },
      'Bulk Operation #812 · 12 resources (skipped: 2 unmatched, 5 empty)',
    ],
    [
      'missing field only',
      { missingDigestKeys: ['a/title'] },
      'Bulk Operation #812 · 12 resources (skipped: 1 missing-field)',
    ],
    [
      'all three in fixed order',
      { skippedEmpty: 1, missingDigestKeys: ['a/x', 'b/y'], unmatchedResources: ids(3) },
      'Bulk Operation #812 · 12 resources (skipped: 3 unmatched, 2 missing-field, 1 empty)',
    ],
    ['skipped rows are not named', { skippedRows: 4 }, 'Bulk Operation #812 · 12 resources'],
    ['one resource', { resourceCount: 1 }, 'Bulk Operation #812 · 1 resource'],
    [
      'unchanged rows last',
      { skippedEmpty: 1, skippedUnchanged: 3 },
      'Bulk Operation #812 · 12 resources (skipped: 1 empty, 3 unchanged)',
    ],
  ])('%s', (_name, over, text) => {
    expect(importQueuedText(op, plan(over))).toBe(text);
  });

  it('counts resources, not lines, and takes the id after its last slash', () => {
    expect(importQueuedText('gid://shopify/BulkOperation/9/x/77', plan({ resourceCount: 3 }))).toBe(
      'Bulk Operation #77 · 3 resources',
    );
    expect(exportQueuedText(op)).toBe('Bulk Operation #812');
  });
});

describe('stopping messages', () => {
  const base =
    'Nothing to import — no rows had a non-empty Translated content cell that matched a current translatable field. ';
  it.each([
    ['no unmatched resources keeps the trailing space', [], base],
    ['three unmatched', ids(3), `${base}3 resources didn't match the selected type/locale.`],
    ['one unmatched', ids(1), `${base}1 resource didn't match the selected type/locale.`],
  ])('%s', (_name, unmatched, text) => {
    expect(nothingToImportMessage(plan({ lineCount: 0, unmatchedResources: unmatched }))).toBe(text);
  });

  it('says so when every translation is already the current one, and not when some were unmatched', () => {
    expect(nothingToImportMessage(plan({ lineCount: 0, skippedUnchanged: 4 }))).toBe(
      "Nothing to import — the 4 translations in the file are the store's current ones; edit a Translated content cell to change it.",
    );
    expect(nothingToImportMessage(plan({ lineCount: 0, skippedUnchanged: 4, unmatchedResources: ids(1) }))).toBe(
      `${base}1 resource didn't match the selected type/locale.`,
    );
  });

  it('joins guard warnings with one space, and has none without warnings', () => {
    const warnings = [
      "Market 'Mars' not found in this shop's markets",
      "Market 'Moon' not found in this shop's markets",
    ];
    expect(guardMessage(plan({ guardWarnings: warnings }))).toBe(warnings.join(' '));
    expect(guardMessage(plan())).toBeNull();
  });
});

describe('locales', () => {
  const loc = (locale: string, primary = false, published = true): ShopLocale => ({
    locale,
    name: locale,
    primary,
    published,
  });
  it.each<[string, ShopLocale[], string, string]>([
    ['en, fr, de preselects fr', [loc('en', true), loc('fr'), loc('de')], 'fr', 'en'],
    ['primary listed later', [loc('fr'), loc('en', true)], 'fr', 'en'],
    ['a draft locale is a target like any other', [loc('de', true), loc('it', false, false)], 'it', 'de'],
    ['only the primary locale: no target', [loc('en', true)], '', 'en'],
    ['nothing loaded yet', [], '', 'en'],
  ])('%s', (_name, list, target, source) => {
    expect(targetLocaleFrom(list, '')).toBe(target);
    expect(sourceLocale(list)).toBe(source);
  });

  const list = [loc('en', true), loc('fr'), loc('de')];
  it.each<[string, ShopLocale[], string, string]>([
    ['a listed pick is kept', list, 'de', 'de'],
    ['a pick no longer listed gives way to the first target', [loc('en', true), loc('fr')], 'de', 'fr'],
    ['no list (failed or loading): no target, whatever was picked', [], 'de', ''],
    ['the primary locale is never a target', list, 'en', 'fr'],
    ['only the primary locale: a kept pick is no target', [loc('en', true)], 'de', ''],
  ])('%s', (_name, locales, chosen, target) => {
    expect(targetLocaleFrom(locales, chosen)).toBe(target);
  });

  it('names a listed market only', () => {
    const markets = [{ id: 'gid://shopify/Market/1', name: 'Europe' }];
    expect(marketName(markets, 'gid://shopify/Market/1')).toBe('Europe');
    expect(marketName(markets, 'gid://shopify/Market/2')).toBeNull();
    expect(marketName(markets, '')).toBeNull();
  });
});

describe('rows for another locale or type', () => {
  const headers = [
    'Type',
    'Identification',
    'Field',
    'Locale',
    'Market',
    'Status',
    'Default content',
    'Translated content',
  ];
  const row = (type: string, locale: string) => [type, '1', 'title', locale, '', '', 'Hat', 'Chapeau'];
  it.each<[string, string[], string[][], { count: number; locales: string[]; types: string[] }]>([
    ['all rows match', headers, [row('PRODUCT', 'fr'), row('PRODUCT', 'FR')], { count: 0, locales: [], types: [] }],
    [
      'a German file while fr is chosen',
      headers,
      [row('PRODUCT', 'de'), row('PRODUCT', 'de'), row('PRODUCT', 'fr')],
      { count: 2, locales: ['de'], types: [] },
    ],
    [
      'another type, counted once per row',
      headers,
      [row('COLLECTION', 'de'), row('PRODUCT', 'fr')],
      { count: 1, locales: ['de'], types: ['COLLECTION'] },
    ],
    [
      'empty cells and short rows say nothing',
      headers,
      [row('', ''), ['PRODUCT'], ['']],
      { count: 0, locales: [], types: [] },
    ],
    [
      'no Locale or Type column',
      ['Identification', 'Field', 'Translated content'],
      [['1', 'title', 'x']],
      { count: 0, locales: [], types: [] },
    ],
    [
      'headers found by their trimmed text',
      [' Type ', 'Identification', ' Locale'],
      [['PRODUCT', '1', 'es']],
      { count: 1, locales: ['es'], types: [] },
    ],
  ])('%s', (_name, h, rows, expected) => {
    expect(foreignRows({ headers: h, rows }, 'fr', 'PRODUCT')).toEqual(expected);
  });
});
