import { describe, expect, it } from 'vitest';
import { buildFilterFields, humanizeNamespace, metafieldFilterFields, PRODUCT_FILTER_FIELDS } from './fields';
import { hasAnyRule, ruleToSearchTerm, rulesToSearchQuery, type FilterGroup } from './searchQuery';

const r = (field: string, operator: string, value: unknown) => ({ field, operator, value });
const g = (combinator: string, rules: FilterGroup['rules'], not = false): FilterGroup => ({ combinator, rules, not });

describe('ruleToSearchTerm', () => {
  it.each([
    // every operator
    ['=', 'title', 'Shirt', 'title:Shirt'],
    ['!=', 'title', 'Shirt', '-title:Shirt'],
    ['contains', 'title', 'Shirt', 'title:*Shirt*'],
    ['notContains', 'title', 'Shirt', '-title:*Shirt*'],
    ['beginsWith', 'handle', 'red', 'handle:red*'],
    ['doesNotBeginWith', 'handle', 'red', '-handle:red*'],
    ['>', 'created_at', '2024-01-01', 'created_at:>2024-01-01'],
    ['<', 'created_at', '2024-01-01', 'created_at:<2024-01-01'],
    ['>=', 'inventory_total', '5', 'inventory_total:>=5'],
    ['<=', 'inventory_total', 5, 'inventory_total:<=5'],
    // values: booleans, numbers, metafield names
    ['=', 'gift_card', false, 'gift_card:false'],
    ['!=', 'gift_card', false, '-gift_card:false'],
    ['=', 'gift_card', true, 'gift_card:true'],
    ['=', 'metafields.custom.color', 'red', 'metafields.custom.color:red'],
    // quoting: whitespace and the structural characters ' " ( ) : \
    ['contains', 'title', 'red shirt', "title:*'red shirt'*"],
    ['=', 'vendor', "Bob's shop", "vendor:'Bob\\'s shop'"],
    ['=', 'vendor', "Bob's", "vendor:'Bob\\'s'"],
    ['=', 'vendor', 'x)', "vendor:'x)'"],
    ['=', 'vendor', '(x', "vendor:'(x'"],
    ['=', 'vendor', 'a:b', "vendor:'a:b'"],
    ['=', 'vendor', 'say "hi"', `vendor:'say "hi"'`],
    ['=', 'vendor', 'back\\', "vendor:'back\\\\'"],
    ['=', 'vendor', "\\'", "vendor:'\\\\\\''"],
    ['=', 'vendor', 'tab\there', "vendor:'tab\there'"],
    ['=', 'vendor', 'a\u00a0b', "vendor:'a\u00a0b'"],
    // nothing else is quoted or escaped
    ['beginsWith', 'title', 'Sum*', 'title:Sum**'],
    ['=', 'tag', 'sale-2024', 'tag:sale-2024'],
    ['=', 'vendor', 'Größe', 'vendor:Größe'],
  ])('%s on %s with %j', (operator, field, value, term) => {
    expect(ruleToSearchTerm(r(field, operator, value))).toBe(term);
  });

  it.each([
    ['no field', r('', '=', 'x')],
    ['empty value', r('title', '=', '')],
    ['absent value', r('title', '=', undefined)],
    ['null value', r('title', '=', null)],
    ['unknown operator', r('title', 'between', 'a')],
    ['inherited name as operator', r('title', 'toString', 'a')],
  ])('drops a rule with %s', (_, rule) => {
    expect(ruleToSearchTerm(rule)).toBeNull();
  });
});

describe('rulesToSearchQuery', () => {
  const status = r('status', '=', 'active');
  const sale = r('tag', '=', 'sale');
  const acme = r('vendor', '=', 'Acme');
  it.each([
    ['empty root', g('and', []), ''],
    ['only empty groups', g('and', [g('or', []), g('and', [g('and', [])])]), ''],
    ['only empty values', g('and', [r('title', '=', ''), r('vendor', 'contains', '')]), ''],
    ['negated empty group', g('and', [], true), ''],
    ['single rule bare', g('and', [status]), 'status:active'],
    ['nested single rule parenthesised', g('and', [status, g('and', [sale])]), 'status:active AND (tag:sale)'],
    ['empty nested group vanishes', g('and', [status, g('or', [])]), 'status:active'],
    ['nested or', g('and', [status, g('or', [sale, acme])]), 'status:active AND (tag:sale OR vendor:Acme)'],
    ['root or', g('or', [sale, acme]), 'tag:sale OR vendor:Acme'],
    ['combinator OR', g('OR', [sale, acme]), 'tag:sale OR vendor:Acme'],
    ['combinator Or', g('Or', [sale, acme]), 'tag:sale OR vendor:Acme'],
    ['other combinator joins with AND', g('xor', [sale, acme]), 'tag:sale AND vendor:Acme'],
    ['negated root', g('and', [sale, acme], true), '-(tag:sale AND vendor:Acme)'],
    ['negated nested', g('and', [g('and', [sale, acme], true)]), '(-(tag:sale AND vendor:Acme))'],
    [
      'dropped rule leaves no separator',
      g('and', [sale, r('title', 'between', 'x'), acme]),
      'tag:sale AND vendor:Acme',
    ],
    [
      'deep nesting',
      g('or', [g('and', [status, g('or', [sale, g('and', [acme], true)])]), r('title', 'contains', 'red shirt')]),
      "(status:active AND (tag:sale OR (-(vendor:Acme)))) OR title:*'red shirt'*",
    ],
    [
      // A value can never swallow the terms after it: a trailing backslash or a closing
      // parenthesis stays inside its own quotes.
      'values cannot reach the next term',
      g('and', [g('or', [r('vendor', '=', 'x)'), r('vendor', '=', 'a\\')]), r('tag', '=', "Bob's")]),
      "(vendor:'x)' OR vendor:'a\\\\') AND tag:'Bob\\'s'",
    ],
  ])('%s', (_, group, text) => {
    expect(rulesToSearchQuery(group)).toBe(text);
  });

  it('ignores the editor bookkeeping keys', () => {
    const tree = {
      id: 'g1',
      combinator: 'and',
      not: false,
      rules: [{ id: 'r1', field: 'status', operator: '=', value: 'draft', valueSource: 'value' }],
    };
    expect(rulesToSearchQuery(tree as FilterGroup)).toBe('status:draft');
  });
});

describe('hasAnyRule', () => {
  it.each([
    [g('and', []), false],
    [g('and', [g('or', [g('and', [])])]), false],
    [g('and', [g('or', [r('title', '=', '')])]), true],
    [g('and', [r('status', '=', 'active')]), true],
  ])('%j -> %s', (group, expected) => {
    expect(hasAnyRule(group)).toBe(expected);
  });
});

describe('filter fields', () => {
  it.each([
    ['my_shop-data', 'My Shop Data'],
    ['custom', 'Custom'],
    ['__a--B_', 'A B'],
    ['SEO', 'Seo'],
    ['', ''],
  ])('humanizeNamespace(%j) = %j', (ns, label) => {
    expect(humanizeNamespace(ns)).toBe(label);
  });

  it('metafield fields by type, in the order received', () => {
    const def = (namespace: string, key: string, name: string, type: string) => ({
      id: key,
      namespace,
      key,
      name,
      description: null,
      type,
    });
    const fields = metafieldFilterFields([
      def('custom', 'color', 'Colour', 'single_line_text_field'),
      def('my_shop', 'flag', '', 'boolean'),
      def('custom', 'size', 'Size', 'number_decimal'),
      def('custom', 'launch', 'Launch', 'date'),
      def('custom', 'at', 'At', 'date_time'),
      def('custom', 'refs', 'Refs', 'list.product_reference'),
    ]);
    expect(
      fields.map((f) => [
        f.name,
        f.label,
        f.inputType ?? f.valueEditorType,
        f.operators.map((o) => o.name).join(' '),
        f.defaultValue,
      ]),
    ).toEqual([
      ['metafields.custom.color', 'Custom · Colour', 'text', '= != contains notContains', undefined],
      ['metafields.my_shop.flag', 'My Shop · flag', 'checkbox', '= !=', false],
      ['metafields.custom.size', 'Custom · Size', 'number', '= != > <', undefined],
      ['metafields.custom.launch', 'Custom · Launch', 'date', '= != > <', undefined],
      ['metafields.custom.at', 'Custom · At', 'datetime-local', '= != > <', undefined],
      ['metafields.custom.refs', 'Custom · Refs', 'text', '= != contains notContains', undefined],
    ]);
  });

  it('adds the Metafields group only when there are definitions', () => {
    expect(buildFilterFields([]).map((group) => group.label)).toEqual(['Product']);
    const groups = buildFilterFields([
      { id: '1', namespace: 'c', key: 'k', name: 'K', description: null, type: 'boolean' },
    ]);
    expect(groups.map((group) => [group.label, group.options.length])).toEqual([
      ['Product', PRODUCT_FILTER_FIELDS.length],
      ['Metafields', 1],
    ]);
  });
});
