/** The platform's store host suffix; a bare store name gets it appended. */
export const STORE_DOMAIN_SUFFIX = '.myshopify.com';

/** The store address as the connect form sends it. */
export function normalizeShopDomain(input: string): string {
  let s = input.trim().toLowerCase();
  if (s.startsWith('http://')) s = s.slice('http://'.length);
  else if (s.startsWith('https://')) s = s.slice('https://'.length);
  if (s.endsWith('/')) s = s.slice(0, -1);
  if (s.endsWith(STORE_DOMAIN_SUFFIX) || s.includes('.')) return s;
  return s + STORE_DOMAIN_SUFFIX;
}
