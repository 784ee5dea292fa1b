import { describe, expect, it } from 'vitest';
import { readCsvTableInSteps } from '@/lib/csv/parseCsvTextInSteps';
import { parseOffThread } from './parseOffThread';
import { stringifyInSteps } from './stringifyInSteps';

describe('stringifyInSteps', () => {
  it('writes the text JSON.stringify writes, long arrays included', async () => {
    const rows = Array.from({ length: 4321 }, (_, i) => [
      `cell "${i}"`,
      '',
      'é\n,',
      i % 7 === 0 ? 'gid://shopify/Product/1' : '—',
    ]);
    const cases: Record<string, unknown>[] = [
      {
        cmd: 'build_import_plan',
        args: { headers: ['a', 'b'], rows, defs: [], labels: [{ gid: 'x', displayName: 'y' }] },
      },
      { cmd: 'c', args: { rows: [], missing: undefined, n: 1, nothing: null } },
      { rows, holes: Array.from({ length: 2500 }, (_, i) => (i % 2 ? undefined : i)) },
      { exactlyOneStep: Array.from({ length: 2000 }, (_, i) => i), oneMore: Array.from({ length: 2001 }, (_, i) => i) },
      {},
    ];
    for (const value of cases) expect(await stringifyInSteps(value)).toBe(JSON.stringify(value));
  });

  it('writes the rows of a CSV table as the array of its rows', async () => {
    const text = `id,title\n${Array.from({ length: 4500 }, (_, i) => `${i},"a ""${i}"", b"${i % 3 ? '' : ',x'}`).join('\n')}`;
    const { table } = await readCsvTableInSteps(text);
    const small = (await readCsvTableInSteps('id\n1\n2')).table;
    for (const rows of [table, small]) {
      const args = { headers: rows.headers, rows };
      const expected = { cmd: 'plan', args: { headers: rows.headers, rows: rows.rows() } };
      expect(await stringifyInSteps({ cmd: 'plan', args })).toBe(JSON.stringify(expected));
    }
  });
});

describe('parseOffThread', () => {
  it('parses small and large texts as JSON.parse does, and fails as it does', async () => {
    const large = JSON.stringify({ ok: true, value: { jsonl: 'x'.repeat(1 << 21) } });
    expect(await parseOffThread(large)).toEqual(JSON.parse(large));
    expect(await parseOffThread('{"ok":false,"error":"no"}')).toEqual({ ok: false, error: 'no' });
    await expect(parseOffThread('{"ok":')).rejects.toThrow(SyntaxError);
  });
});
