import type { StoreDetails } from './models';

/** A connected store as the interface keeps it. The token lives in memory only. */
export interface StoreRecord extends StoreDetails {
  initials: string;
  grad: [string, string];
}

/** The avatar colour pairs, handed out in order of connection. */
export const STORE_GRADIENTS: ReadonlyArray<[string, string]> = [
  ['hsl(142 60% 42%)', 'hsl(142 65% 33%)'],
  ['hsl(217 75% 52%)', 'hsl(221 70% 42%)'],
  ['hsl(28 70% 48%)', 'hsl(22 72% 40%)'],
  ['hsl(280 55% 52%)', 'hsl(286 55% 42%)'],
];

/** The colour pair of the n-th connected store: the list repeats. */
export function gradientFor(n: number): [string, string] {
  const pair = STORE_GRADIENTS[n % STORE_GRADIENTS.length] ?? STORE_GRADIENTS[0]!;
  return [pair[0], pair[1]];
}

/** Up to two upper-case initials: the first character of each blank-separated word. */
export function storeInitials(name: string): string {
  const firsts = name
    .split(' ')
    .filter((word) => word.length > 0)
    .map((word) => Array.from(word)[0])
    .join('');
  return Array.from(firsts).slice(0, 2).join('').toUpperCase();
}

/** The record as written to the settings file: everything but the token. */
export function withoutToken(record: StoreRecord): Omit<StoreRecord, 'token'> {
  const { token: _token, ...rest } = record;
  return rest;
}
