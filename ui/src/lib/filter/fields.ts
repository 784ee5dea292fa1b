// The fields a filter rule can test, in the platform's search field names, with the operators and
// editors each offers. Metafield fields come from the store's product metafield definitions.
import type { MetafieldDefinition } from '@/lib/models';

export interface FilterOperator {
  name: string;
  label: string;
}

export interface FilterField {
  name: string;
  label: string;
  operators: FilterOperator[];
  inputType?: 'text' | 'number' | 'date' | 'datetime-local';
  valueEditorType?: 'select' | 'checkbox';
  values?: { name: string; label: string }[];
  defaultValue?: string | boolean;
}

export interface FilterFieldGroup {
  label: string;
  options: FilterField[];
}

const op = (name: string, label: string): FilterOperator => ({ name, label });

export const TEXT_OPERATORS: FilterOperator[] = [
  op('=', 'is'),
  op('!=', 'is not'),
  op('contains', 'contains'),
  op('notContains', 'does not contain'),
];

export const TEXT_OPERATORS_WITH_PREFIX: FilterOperator[] = [
  ...TEXT_OPERATORS,
  op('beginsWith', 'starts with'),
  op('doesNotBeginWith', 'does not start with'),
];

export const NUMBER_OPERATORS: FilterOperator[] = [
  op('=', 'equals'),
  op('!=', 'does not equal'),
  op('>', 'greater than'),
  op('<', 'less than'),
  op('>=', 'at least'),
  op('<=', 'at most'),
];

export const DATE_OPERATORS: FilterOperator[] = [
  op('=', 'is'),
  op('!=', 'is not'),
  op('>', 'after'),
  op('<', 'before'),
];

export const IS_OPERATORS: FilterOperator[] = [op('=', 'is'), op('!=', 'is not')];

const text = (name: string, label: string, operators: FilterOperator[]): FilterField => ({
  name,
  label,
  inputType: 'text',
  operators,
});

const date = (name: string, label: string): FilterField => ({
  name,
  label,
  inputType: 'date',
  operators: DATE_OPERATORS,
});

export const PRODUCT_FILTER_FIELDS: FilterField[] = [
  text('title', 'Title', TEXT_OPERATORS_WITH_PREFIX),
  text('vendor', 'Vendor', TEXT_OPERATORS),
  text('product_type', 'Product type', TEXT_OPERATORS),
  {
    name: 'status',
    label: 'Status',
    valueEditorType: 'select',
    operators: IS_OPERATORS,
    values: [
      { name: 'active', label: 'Active' },
      { name: 'draft', label: 'Draft' },
      { name: 'archived', label: 'Archived' },
    ],
    defaultValue: 'active',
  },
  text('tag', 'Tag', [op('=', 'has'), op('!=', 'does not have')]),
  text('handle', 'Handle', TEXT_OPERATORS_WITH_PREFIX),
  text('sku', 'Variant SKU', TEXT_OPERATORS),
  text('barcode', 'Variant barcode', IS_OPERATORS),
  { name: 'gift_card', label: 'Gift card', valueEditorType: 'checkbox', operators: IS_OPERATORS, defaultValue: false },
  { name: 'inventory_total', label: 'Total inventory', inputType: 'number', operators: NUMBER_OPERATORS },
  date('created_at', 'Created at'),
  date('updated_at', 'Updated at'),
  date('published_at', 'Published at'),
];

/** "my_shop-data" -> "My Shop Data". */
export function humanizeNamespace(namespace: string): string {
  return namespace
    .split(/[_-]/)
    .filter((piece) => piece.length > 0)
    .map((piece) => {
      const [first = '', ...rest] = Array.from(piece);
      return first.toUpperCase() + rest.join('').toLowerCase();
    })
    .join(' ');
}

const NUMERIC_METAFIELD_TYPES = new Set([
  'number_integer',
  'number_decimal',
  'rating',
  'weight',
  'volume',
  'dimension',
]);

/** The editor and operators a metafield's type calls for. */
export function metafieldEditorFor(
  type: string,
): Pick<FilterField, 'inputType' | 'valueEditorType' | 'operators' | 'defaultValue'> {
  if (type === 'boolean') return { valueEditorType: 'checkbox', operators: IS_OPERATORS, defaultValue: false };
  if (NUMERIC_METAFIELD_TYPES.has(type)) return { inputType: 'number', operators: NUMBER_OPERATORS.slice(0, 4) };
  if (type === 'date') return { inputType: 'date', operators: DATE_OPERATORS };
  if (type === 'date_time') return { inputType: 'datetime-local', operators: DATE_OPERATORS };
  return { inputType: 'text', operators: TEXT_OPERATORS };
}

export function metafieldFilterFields(definitions: MetafieldDefinition[]): FilterField[] {
  return definitions.map((d) => ({
    name: `metafields.${d.namespace}.${d.key}`,
    label: `${humanizeNamespace(d.namespace)} · ${d.name || d.key}`,
    ...metafieldEditorFor(d.type),
  }));
}

export const METAFIELDS_GROUP = 'Metafields';

export function buildFilterFields(definitions: MetafieldDefinition[]): FilterFieldGroup[] {
  const groups: FilterFieldGroup[] = [{ label: 'Product', options: PRODUCT_FILTER_FIELDS }];
  if (definitions.length > 0) groups.push({ label: METAFIELDS_GROUP, options: metafieldFilterFields(definitions) });
  return groups;
}
