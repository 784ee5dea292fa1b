import { describe, expect, it } from 'vitest';
import { forgetKeptOfStore, keptCell } from './keptState';

describe('kept state', () => {
  it("a removed store's cells start afresh; another store's, even one whose name holds the first's, stay", () => {
    const keys = ['import:a.myshopify.com', 'export:a.myshopify.com:filter', 'import:xa.myshopify.com', 'export:b:a'];
    for (const key of keys) keptCell(key, () => 'initial').set('set');
    forgetKeptOfStore('a.myshopify.com');
    expect(keys.map((key) => keptCell(key, () => 'initial').get())).toEqual(['initial', 'initial', 'set', 'set']);
  });
});
