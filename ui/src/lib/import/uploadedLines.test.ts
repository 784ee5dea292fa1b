import { describe, expect, it } from 'vitest';
import { keepUploadedLines, rowName, uploadedLine } from './uploadedLines';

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

  it('finds the uploaded line by its number from 1, only for operations this window started', () => {
    keepUploadedLines('gid://shopify/BulkOperation/1', '{"a":1}\n{"b":2}\n');
    expect(uploadedLine('gid://shopify/BulkOperation/1', 2)).toBe('{"b":2}');
    expect(uploadedLine('gid://shopify/BulkOperation/1', 9)).toBeUndefined();
    expect(uploadedLine('gid://shopify/BulkOperation/2', 1)).toBeUndefined();
  });

  it('keeps the twenty latest operations', () => {
    for (let i = 0; i < 21; i++) keepUploadedLines(`op${i}`, `{"n":${i}}`);
    expect(uploadedLine('op0', 1)).toBeUndefined();
    expect(uploadedLine('op1', 1)).toBe('{"n":1}');
    expect(uploadedLine('op20', 1)).toBe('{"n":20}');
  });
});
