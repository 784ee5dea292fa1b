import type { MarketSummary, ShopLocale } from '@/lib/models';

/** The primary locale, "en" while none is known (also while the list loads). */
export function sourceLocale(locales: readonly ShopLocale[]): string {
  return locales.find((l) => l.primary)?.locale ?? 'en';
}

/** The locales a translation can be written into: every non-primary one, drafts included. */
export function targetChoices(locales: readonly ShopLocale[]): ShopLocale[] {
  return locales.filter((l) => !l.primary);
}

/**
 * The locale the actions work for: the user's pick while the shop lists it as a target, else the
 * first non-primary one. A pick the list does not hold (the read failed or is still running, or
 * the locale was removed) is not used: the select could not show it, so neither action may act on
 * it unseen; it comes back once a list holding it is read. With only the primary locale there is
 * nothing to translate into, so nothing is chosen and both actions stay off; choosing the primary
 * locale would overwrite the shop's own content.
 */
export function targetLocaleFrom(locales: readonly ShopLocale[], chosen: string): string {
  const choices = targetChoices(locales);
  if (chosen !== '' && choices.some((l) => l.locale === chosen)) return chosen;
  return choices[0]?.locale ?? '';
}

/** The chosen market's name; none when the id is empty or the market is no longer listed. */
export function marketName(markets: readonly MarketSummary[], marketId: string): string | null {
  if (marketId === '') return null;
  return markets.find((m) => m.id === marketId)?.name ?? null;
}
