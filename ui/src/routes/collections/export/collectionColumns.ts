// What the collections export offers: its fixed columns (the names the native side and the CSV
// use), the collection metafield columns, and the filter fields in the platform's collection
// search names.
import { renderText } from '@/lib/exportColumns/render';
import type { ExportColumn } from '@/lib/exportColumns/types';
import { DATE_OPERATORS, IS_OPERATORS, TEXT_OPERATORS_WITH_PREFIX, type FilterFieldGroup } from '@/lib/filter/fields';
import type { MetafieldDefinition } from '@/lib/models';

const GROUP = 'Collection fields';

const fixed = (key: string, label: string, type = 'string'): ExportColumn => ({
  key,
  label,
  group: GROUP,
  type,
  render: renderText(key),
});

export const COLLECTION_COLUMNS: ExportColumn[] = [
  fixed('handle', 'Handle'),
  fixed('title', 'Title'),
  fixed('descriptionHtml', 'Description'),
  fixed('type', 'Type', 'enum'),
  fixed('sortOrder', 'Sort order', 'enum'),
  fixed('templateSuffix', 'Template suffix'),
  fixed('rules', 'Smart rules (DSL)'),
  fixed('products', 'Products (GIDs)'),
  fixed('imageSrc', 'Image URL'),
  fixed('imageAlt', 'Image alt'),
  fixed('seoTitle', 'SEO title'),
  fixed('seoDescription', 'SEO description'),
];

export const DEFAULT_COLLECTION_COLUMNS: readonly string[] = COLLECTION_COLUMNS.slice(0, 8).map((c) => c.key);

export function collectionMetafieldColumns(definitions: readonly MetafieldDefinition[]): ExportColumn[] {
  return definitions.map((d) => {
    const key = `metafields.${d.namespace}.${d.key}`;
    return { key, label: d.name, group: 'Metafields', type: 'string', render: renderText(key) };
  });
}

export const COLLECTION_FILTER_FIELDS: FilterFieldGroup[] = [
  {
    label: 'Collection',
    options: [
      { name: 'title', label: 'Title', inputType: 'text', operators: TEXT_OPERATORS_WITH_PREFIX },
      { name: 'handle', label: 'Handle', inputType: 'text', operators: TEXT_OPERATORS_WITH_PREFIX },
      {
        name: 'published_status',
        label: 'Published status',
        valueEditorType: 'select',
        operators: IS_OPERATORS,
        values: [
          { name: 'published', label: 'Published' },
          { name: 'unpublished', label: 'Unpublished' },
          { name: 'online_store_channel', label: 'Online store channel' },
        ],
        defaultValue: 'published',
      },
      { name: 'product_id', label: 'Contains product (ID)', inputType: 'text', operators: IS_OPERATORS },
      { name: 'published_at', label: 'Published at', inputType: 'date', operators: DATE_OPERATORS },
      { name: 'updated_at', label: 'Updated at', inputType: 'date', operators: DATE_OPERATORS },
    ],
  },
];

export type CollectionType = 'both' | 'custom' | 'smart';

export const COLLECTION_TYPES: { value: CollectionType; label: string }[] = [
  { value: 'both', label: 'Custom + Smart' },
  { value: 'custom', label: 'Custom only' },
  { value: 'smart', label: 'Smart only' },
];
