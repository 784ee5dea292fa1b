import { describe, expect, it } from 'vitest';
import { normalizeShopDomain } from './domain';
import { errorText } from './errors';
import { counted, formatLastSynced } from './format';
import { storeInitials } from './storeRecord';
import { accentPrimary } from './theme';

describe('normalizeShopDomain', () => {
  it.each([
    ['My-Shop', 'my-shop.myshopify.com'],
    ['  HTTPS://My-Shop.myshopify.com/ ', 'my-shop.myshopify.com'],
    ['http://my-shop', 'my-shop.myshopify.com'],
    ['shop.example.com', 'shop.example.com'],
    ['shop.example.com//', 'shop.example.com/'],
    ['https://http://x', 'http://x.myshopify.com'],
    ['my-shop.myshopify.com', 'my-shop.myshopify.com'],
  ])('%j -> %j', (input, expected) => {
    expect(normalizeShopDomain(input)).toBe(expected);
  });
});

describe('storeInitials', () => {
  it.each([
    ['Alpha Goods', 'AG'],
    ['alpha goods and more', 'AG'],
    ['alpha', 'A'],
    ['', ''],
    ['a  b', 'AB'],
    [' élan vital', 'ÉV'],
  ])('%j -> %j', (name, expected) => {
    expect(storeInitials(name)).toBe(expected);
  });
});

describe('errorText', () => {
  it.each<[unknown, string]>([
    ['Shopify API error: HTTP 500', 'Shopify API error: HTTP 500'],
    [new Error('boom'), 'boom'],
    [{ message: 'from object' }, 'from object'],
    [{ message: 42 }, '[object Object]'],
    [null, 'null'],
    [404, '404'],
  ])('%j -> %j', (err, expected) => {
    expect(errorText(err)).toBe(expected);
  });
});

describe('formatLastSynced', () => {
  const now = 1_000_000_000;
  it.each([
    [0, 'just now'],
    [9_999, 'just now'],
    [10_000, '10s ago'],
    [59_999, '59s ago'],
    [60_000, '1m ago'],
    [119_999, '1m ago'],
    [120_000, '2m ago'],
    [3_600_000, '60m ago'],
  ])('%i ms ago -> %j', (ago, expected) => {
    expect(formatLastSynced(now - ago, now)).toBe(expected);
  });
});

describe('accentPrimary', () => {
  it.each([
    ['rose', false, 'oklch(0.58 0.22 15)'],
    ['rose', true, 'oklch(0.70 0.18 15)'],
    ['teal', false, 'oklch(0.55 0.22 295)'],
    ['toString', true, 'oklch(0.68 0.18 295)'],
  ])('%s dark=%s', (accent, dark, expected) => {
    expect(accentPrimary(accent, dark)).toBe(expected);
  });
});

describe('counted', () => {
  it.each<[number, string, string | undefined, string]>([
    [1, 'store', undefined, '1 store'],
    [0, 'store', undefined, '0 stores'],
    [2, 'update', undefined, '2 updates'],
    [1204, 'resource', undefined, `${(1204).toLocaleString()} resources`],
    [3, 'entry', 'entries', '3 entries'],
  ])('%i %s', (n, noun, plural, text) => {
    expect(counted(n, noun, plural)).toBe(text);
  });
});
