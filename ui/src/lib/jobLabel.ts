import type { JobMeta } from './models';

const KIND_TITLES: Record<string, string> = {
  products_export: 'Products export',
  products_import: 'Products import',
  collections_export: 'Collections export',
  collections_import: 'Collections import',
};

/** The title of a job: its own label, else what its kind says it did. */
export function jobLabel(meta: JobMeta): string {
  if (meta.label) return meta.label;
  const parts = (title: string, extra: Array<string | undefined>) =>
    [title, ...extra.filter((p): p is string => !!p)].join(' · ');
  switch (meta.kind) {
    case 'translations_export':
      return parts('Translations export', [meta.resourceType, meta.targetLocale, meta.market?.name]);
    case 'translations_import':
      return parts('Translations import', [meta.resourceType, meta.targetLocale]);
    default:
      return KIND_TITLES[meta.kind] ?? meta.kind;
  }
}
