import { describe, expect, it } from 'vitest';
import type { StoreDetails } from '@/lib/models';
import type { StoreRecord } from '@/lib/storeRecord';
import { isSameSession, mergeProfile } from './storeProfile';

const record: StoreRecord = {
  id: 'alpha.myshopify.com',
  name: 'Alpha',
  domain: 'alpha.myshopify.com',
  primaryDomain: 'alpha.example',
  plan: 'Basic',
  products: '1,204',
  variants: '3,300',
  currency: 'EUR',
  token: 'tok',
  description: null,
  ownerName: 'Ada',
  initials: 'A',
  grad: ['#111', '#222'],
};
const { initials: _i, grad: _g, ...asDetails } = record;
const answer = (over: Partial<StoreDetails>): StoreDetails => ({ ...asDetails, ...over });

describe('mergeProfile', () => {
  it.each<[string, Partial<StoreDetails>, Partial<StoreRecord>]>([
    ['new figures replace the old', { products: '1,300', variants: '' }, { products: '1,300', variants: '' }],
    [
      'a field answered as null becomes null',
      { primaryDomain: null, ownerName: null },
      { primaryDomain: null, ownerName: null },
    ],
    ['the record keeps its own id', { id: 'gid://shopify/Shop/9', name: 'Alpha Two' }, { name: 'Alpha Two' }],
  ])('%s, keeping initials and colours', (_what, over, changed) => {
    const merged = mergeProfile(record, answer(over));
    expect(merged).toEqual({ ...record, ...changed });
    expect(merged).not.toBe(record);
  });

  it('gives back the same record when the answer changes nothing', () => {
    expect(mergeProfile(record, answer({}))).toBe(record);
  });
});

describe('isSameSession', () => {
  it.each<[string, StoreRecord | null, boolean]>([
    ['the store still open with its token', { ...record, products: '9' }, true],
    ['no store open', null, false],
    ['another store open', { ...record, id: 'bravo.myshopify.com' }, false],
    ['the store reconnected with a new token', { ...record, token: 'fresh' }, false],
  ])('%s -> %s', (_what, now, expected) => {
    expect(isSameSession(now, record)).toBe(expected);
  });
});
