import { REJECTED_TOKEN_TEXTS } from '@/lib/generated/records';

/**
 * True when a failed store check is the store refusing the token: its text is
 * one of the native side's fixed texts for HTTP 401 and 403. The failure's
 * kind decides, not digits or words that a store's host name could hold too.
 */
export function isRejectedTokenError(err: unknown): boolean {
  return typeof err === 'string' && REJECTED_TOKEN_TEXTS.includes(err);
}
