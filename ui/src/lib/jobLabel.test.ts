import { describe, expect, it } from 'vitest';
import type { JobMeta } from './models';
import { jobLabel } from './jobLabel';

const europe = { id: 'gid://shopify/Market/1', name: 'Europe' };

describe('jobLabel', () => {
  it.each<[JobMeta, string]>([
    [
      { kind: 'translations_export', resourceType: 'PRODUCT', targetLocale: 'fr', market: europe },
      'Translations export · PRODUCT · fr · Europe',
    ],
    [
      { kind: 'translations_export', resourceType: 'PRODUCT', targetLocale: 'fr' },
      'Translations export · PRODUCT · fr',
    ],
    [{ kind: 'translations_export', market: europe }, 'Translations export · Europe'],
    [
      { kind: 'translations_import', resourceType: 'COLLECTION', targetLocale: 'de', market: europe },
      'Translations import · COLLECTION · de',
    ],
    [{ kind: 'products_export' }, 'Products export'],
    [{ kind: 'products_import' }, 'Products import'],
    [{ kind: 'collections_export' }, 'Collections export'],
    [{ kind: 'collections_import' }, 'Collections import'],
    [{ kind: 'products_import', label: 'Set metafields' }, 'Set metafields'],
    [{ kind: 'translations_export', label: 'Mine', resourceType: 'PRODUCT' }, 'Mine'],
    [{ kind: 'products_import', label: '' }, 'Products import'],
    [{ kind: 'something_new' }, 'something_new'],
  ])('%j reads %s', (meta, text) => {
    expect(jobLabel(meta)).toBe(text);
  });
});
