import { describe, expect, it } from 'vitest';
import type { ExportColumn } from '@/lib/exportColumns/types';
import { PRODUCT_COLUMNS } from '@/lib/exportColumns/productColumns';
import {
  countSelected,
  groupColumns,
  groupState,
  meetsDefaults,
  pickerName,
  toggleGroup,
  toggleKey,
  triggerText,
} from './columnSelection';
import { deleteEntry, hasEntryNamed, saveEntry } from './savedQueryList';

const col = (key: string, group: string): ExportColumn => ({
  key,
  label: key,
  group,
  type: 'string',
  render: () => '',
});

describe('column picker rules', () => {
  it('groups in order of first appearance', () => {
    expect(groupColumns(PRODUCT_COLUMNS).map((g) => g.name)).toEqual([
      'Core',
      'Inventory',
      'Pricing',
      'Dates',
      'Content',
      'Variant',
    ]);
    expect(
      groupColumns([col('a', 'X'), col('b', 'Y'), col('c', 'X')]).map((g) => [g.name, g.columns.map((c) => c.key)]),
    ).toEqual([
      ['X', ['a', 'c']],
      ['Y', ['b']],
    ]);
  });

  it.each([
    [
      ['title', 'handle', 'vendor', 'productType', 'status', 'totalInventory', 'price'],
      PRODUCT_COLUMNS,
      '7 of 31 columns',
    ],
    [['a'], [col('a', 'X')], '1 of 1 column'],
    [[], [col('a', 'X'), col('b', 'X')], '0 of 2 columns'],
    // Keys whose column is not in the catalogue (a deleted definition, another store) are not counted.
    [['title', 'metafields.custom.gone', 'title'], PRODUCT_COLUMNS, '1 of 31 columns'],
  ])('trigger for %j', (selected, columns, text) => {
    expect(triggerText(selected, columns)).toBe(text);
  });

  it.each([
    [
      ['title', 'handle', 'vendor', 'productType', 'status', 'totalInventory', 'price'],
      PRODUCT_COLUMNS,
      'Columns: 7 of 31',
    ],
    [['a'], [col('a', 'X')], 'Columns: 1 of 1'],
    [['title', 'metafields.custom.gone'], PRODUCT_COLUMNS, 'Columns: 1 of 31'],
  ])('accessible name for %j', (selected, columns, name) => {
    expect(pickerName(selected, columns)).toBe(name);
  });

  it('counts a full selection with leftovers as complete, not more', () => {
    const cols = [col('a', 'X'), col('b', 'X')];
    expect(countSelected(['a', 'gone', 'b'], cols)).toBe(2);
  });

  it('toggles an item at the end', () => {
    expect(toggleKey(['a', 'b'], 'c')).toEqual(['a', 'b', 'c']);
    expect(toggleKey(['a', 'b', 'c'], 'b')).toEqual(['a', 'c']);
  });

  it.each([
    ['none chosen: adds the group in group order', ['z'], 'none', ['z', 'a', 'b', 'c']],
    ['some chosen: adds the missing ones after the selection', ['c', 'z'], 'some', ['c', 'z', 'a', 'b']],
    ['all chosen: removes exactly the group, order kept', ['b', 'z', 'a', 'y', 'c'], 'all', ['z', 'y']],
  ])('group button, %s', (_, selected, state, after) => {
    const group = { name: 'G', columns: [col('a', 'G'), col('b', 'G'), col('c', 'G')] };
    expect(groupState(selected, group)).toBe(state);
    expect(toggleGroup(selected, group)).toEqual(after);
  });

  it.each([
    [['a', 'b'], ['b', 'a'], true],
    [['a'], ['a', 'b'], false],
    [['a', 'a'], ['a', 'b'], false],
    [['a', 'c'], ['a', 'b'], false],
    [[], [], true],
  ])('defaults met: %j against %j', (selected, defaults, met) => {
    expect(meetsDefaults(selected, defaults)).toBe(met);
  });
});

describe('saved query list', () => {
  const q = (id: string, name: string) => ({ id, name, query: { combinator: 'and', rules: [] }, columns: ['title'] });
  const list = [q('a1', 'Active'), q('b2', 'Sale')];
  const tree = { combinator: 'or', rules: [{ id: 'r', field: 'tag', operator: '=', value: 'x' }] };

  it('overwrites an entry of exactly that name in place, keeping its id', () => {
    const next = saveEntry(list, 'Active', tree, ['handle'], () => 'new');
    expect(next).toEqual([{ id: 'a1', name: 'Active', query: tree, columns: ['handle'] }, list[1]]);
  });

  it('appends a name that differs in case, trimmed', () => {
    const next = saveEntry(list, '  active  ', tree, ['handle'], () => 'n3w');
    expect(next?.map((e) => [e.id, e.name])).toEqual([
      ['a1', 'Active'],
      ['b2', 'Sale'],
      ['n3w', 'active'],
    ]);
  });

  it('refuses a name of blanks only', () => {
    expect(saveEntry(list, ' \t ', tree, [])).toBeNull();
  });

  it('keeps its own copy of the columns', () => {
    const columns = ['title'];
    const next = saveEntry([], 'x', tree, columns);
    columns.push('sku');
    expect(next?.[0]?.columns).toEqual(['title']);
  });

  it('makes ids of up to 7 digits and lower-case letters', () => {
    for (let i = 0; i < 50; i++) expect(saveEntry([], 'x', tree, [])?.[0]?.id).toMatch(/^[0-9a-z]{1,7}$/);
  });

  it('deletes by id and tells an existing name', () => {
    expect(deleteEntry(list, 'a1')).toEqual([list[1]]);
    expect(hasEntryNamed(list, ' Sale ')).toBe(true);
    expect(hasEntryNamed(list, 'sale')).toBe(false);
  });
});
