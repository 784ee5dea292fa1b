import { describe, expect, it } from 'vitest';
import { keepUploadedLines, rowName, uploadedLines } from './uploadedLines';

describe('the CSV row of an uploaded line', () => {
  it.each<[string, string | undefined, string | null]>([
    ['a product line names its handle', '{"input":{"title":"Tee","handle":"tee","variants":[{"sku":"T-1"}]}}', 'tee'],
    ['without a handle its title', '{"input":{"title":"Summer sale","products":[]}}', 'Summer sale'],
    [
      "the input's own handle wins over a nested one",
      '{"input":{"metafields":[{"handle":"inner"}],"handle":"outer"}}',
      'outer',
    ],
    ['an empty handle is no name', '{"input":{"handle":"","title":"Cap"}}', 'Cap'],
    [
      'a metafield line names no row',
      '{"metafields":[{"ownerId":"gid://shopify/Product/1","key":"k","value":"v"}]}',
      null,
    ],
    ['a line that is not JSON', '{"input":', null],
    ['no line', undefined, null],
    ['a handle that is not text', '{"input":{"handle":7}}', null],
  ])('%s', (_what, line, name) => {
    expect(rowName(line)).toBe(name);
  });

  it('finds the uploaded line by its number from 1, only for operations this window started', async () => {
    keepUploadedLines('gid://shopify/BulkOperation/1', '{"a":1}\n{"b":2}\n');
    expect(await uploadedLines('gid://shopify/BulkOperation/1', [2, 9])).toEqual(['{"b":2}', undefined]);
    expect(await uploadedLines('gid://shopify/BulkOperation/2', [1])).toEqual([undefined]);
  });

  it('keeps the twenty latest operations', async () => {
    for (let i = 0; i < 21; i++) keepUploadedLines(`op${i}`, `{"n":${i}}`);
    expect(await uploadedLines('op0', [1])).toEqual([undefined]);
    expect(await uploadedLines('op1', [1])).toEqual(['{"n":1}']);
    expect(await uploadedLines('op20', [1])).toEqual(['{"n":20}']);
  });
});
