/**
 * True when a failed store check shows that the store rejected the token (HTTP
 * 401 or 403 texts and their wording); network failures and other API errors
 * do not count.
 */
export function isRejectedTokenError(err: unknown): boolean {
  const text = String(err);
  if (text.includes('401') || text.includes('403')) return true;
  const lower = text.toLowerCase();
  return ['unauthorized', 'forbidden', 'invalid token', 'access token'].some((w) => lower.includes(w));
}
