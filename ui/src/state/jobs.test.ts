import { describe, expect, it } from 'vitest';
import type { BulkOperationDetails } from '@/lib/models';
import { REJECTED_TOKEN_TEXTS } from '@/lib/generated/records';
import { isRejectedTokenError } from './apiError';
import { FAST_POLL_MS, pollPeriod, SLOW_POLL_MS, sortJobs, toJobEntry, type JobEntry } from './jobs';

describe('isRejectedTokenError (what handleApiError disconnects on)', () => {
  it.each<[unknown, boolean]>([
    // The native side's own texts for HTTP 401 and 403.
    ...REJECTED_TOKEN_TEXTS.map((t): [unknown, boolean] => [t, true]),
    ['Invalid Admin API access token. Please check your token.', true],
    // A store host holding the digits or the words is not a refused token.
    ["Invalid store domain (hostname not found): 'shop401.myshopify.com'. Please check the domain name.", false],
    ["Invalid store domain (hostname not found): 'forbidden-403.myshopify.com'. Please check the domain name.", false],
    ['Network error connecting to shop: Could not resolve host: unauthorized-access-token.myshopify.com', false],
    ['Network error connecting to shop: connection reset', false],
    ["Admin API not found at 'x'. This usually means the domain is not a Shopify store.", false],
    ['Shopify API error: HTTP 500', false],
    ['Forbidden (HTTP 403)', false],
    [`context: ${REJECTED_TOKEN_TEXTS[0]}`, false],
    [new Error('Invalid Admin API access token. Please check your token.'), false],
  ])('%j -> %s', (err, expected) => {
    expect(isRejectedTokenError(err)).toBe(expected);
  });
});

const op = (over: Partial<BulkOperationDetails>): BulkOperationDetails => ({
  id: 'gid://shopify/BulkOperation/1',
  type: 'Export',
  name: 'Bulk Operation #1',
  status: 'Completed',
  count: '3 objects',
  createdAt: '2026-01-02T03:04:05Z',
  resultUrl: null,
  ...over,
});

describe('toJobEntry', () => {
  it('maps every field and parses the times', () => {
    const meta = { kind: 'products_import', label: 'Set metafields' };
    expect(toJobEntry(op({ completedAt: '2026-01-02T03:05:05Z', resultUrl: 'https://r', meta }))).toEqual({
      id: 'gid://shopify/BulkOperation/1',
      type: 'Export',
      name: 'Bulk Operation #1',
      status: 'Completed',
      count: '3 objects',
      timestamp: Date.UTC(2026, 0, 2, 3, 4, 5),
      completedAt: Date.UTC(2026, 0, 2, 3, 5, 5),
      resultUrl: 'https://r',
      meta,
    });
  });

  it('leaves out absent members and keeps an unparsable time as NaN', () => {
    const entry = toJobEntry(op({ createdAt: 'not a time' }));
    expect('completedAt' in entry).toBe(false);
    expect('meta' in entry).toBe(false);
    expect(entry.timestamp).toBeNaN();
  });
});

describe('sortJobs', () => {
  const job = (id: string, timestamp: number) => ({ id, timestamp }) as JobEntry;
  it('puts the newest first, unparsable times last, and keeps ties in list order', () => {
    const sorted = sortJobs([job('a', 10), job('nan', NaN), job('b', 30), job('c', 10), job('d', 20)]);
    expect(sorted.map((j) => j.id)).toEqual(['b', 'd', 'a', 'c', 'nan']);
  });
});

describe('pollPeriod', () => {
  const jobs = (...statuses: string[]) => statuses.map((status) => ({ status }) as JobEntry);
  it.each([
    [jobs(), SLOW_POLL_MS],
    [jobs('Completed', 'Created'), FAST_POLL_MS],
    [jobs('Running'), FAST_POLL_MS],
    [jobs('Expired', 'Failed', 'Cancelled', 'Completed'), SLOW_POLL_MS],
  ])('%j -> %i', (list, expected) => {
    expect(pollPeriod(list)).toBe(expected);
  });
});
