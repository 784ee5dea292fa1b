import type { TranslationDownloadFacets } from '@/lib/models';

export interface FacetChoice {
  fields: readonly string[];
  statuses: readonly string[];
  markets: readonly string[];
}

/**
 * Rows the filtered download writes: a group with nothing chosen lets every
 * value pass. The native writer applies the same rule to the rows.
 */
export function matchingCount(facets: TranslationDownloadFacets | null, choice: FacetChoice): number {
  if (!facets) return 0;
  const passes = (chosen: readonly string[], value: string | undefined) =>
    chosen.length === 0 || (value !== undefined && chosen.includes(value));
  let n = 0;
  for (const c of facets.combos) {
    if (
      passes(choice.fields, facets.fields[c.field]) &&
      passes(choice.statuses, facets.statuses[c.status]) &&
      passes(choice.markets, facets.markets[c.market])
    ) {
      n += c.n;
    }
  }
  return n;
}

/** Adds the value at the end, or takes it out: the order of choosing is kept. */
export function toggleChoice(list: readonly string[], value: string): string[] {
  return list.includes(value) ? list.filter((v) => v !== value) : [...list, value];
}

/** "translations-PRODUCT-fr.csv"; missing parts leave their place empty. */
export function translationsFileName(resourceType: string, targetLocale: string): string {
  return `translations-${resourceType}-${targetLocale}.csv`;
}
