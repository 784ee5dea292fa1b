import { gzipSync } from 'node:zlib';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { invoke, invokeInSteps } from '@/lib/bridge';
import type { CsvTable } from '@/lib/csv/csvTable';
import { readCsvTableInSteps } from '@/lib/csv/parseCsvTextInSteps';
import { fetchOffThread, parseOffThread } from './parseOffThread';
import { messageInParts } from './postInParts';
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

/** The rows' JSON as a list of them is written: between brackets. */
function rowsJson(table: CsvTable, from: number, to: number): string {
  const out: string[] = [];
  table.appendRowsJson(from, to, out);
  return `[${out.join('')}]`;
}

describe('CsvTable.appendRowsJson', () => {
  it('writes what JSON.stringify writes of the same rows, whatever the cells hold', async () => {
    const lines = [
      'id,title,note',
      'plain,cells,here',
      'empty,,',
      'short',
      'back\\slash,tab\there,ctl\u0001x',
      'é ü,€ 𝄞,\ud800lone',
      '"quoted, comma","say ""hi""",x',
      ',,last',
      'a,b,c,extra',
    ];
    for (const eol of ['\n', '\r\n']) {
      const { table } = await readCsvTableInSteps(lines.join(eol) + eol);
      for (const [from, to] of [
        [0, table.length],
        [2, 5],
        [5, 99],
        [3, 3],
      ] as const)
        expect(rowsJson(table, from, to)).toBe(JSON.stringify(table.slice(from, to)));
    }
  });

  it('writes rows of plain cells as they are, whatever line breaks and blank lines lie between them', async () => {
    const texts = [
      'h\na,b\nc,d\r\ne,f\rg,h\n\ni,j\r\n\r\nk,l\n',
      'h\r\na\r\nb\r\n\nc\r\nd\re\n',
      'h\n1,2\n3,"4"\n5,6\n7,8\t\n9,10',
      'h\n,\n,,\nx\n',
    ];
    for (const text of texts) {
      const { table } = await readCsvTableInSteps(text);
      for (let from = 0; from <= table.length; from++)
        for (let to = from; to <= table.length; to++)
          expect(rowsJson(table, from, to)).toBe(JSON.stringify(table.slice(from, to)));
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

describe('answers held by the shell', () => {
  afterEach(() => vi.unstubAllGlobals());

  const ADDRESS = 'velmorada://app/_answer/0123456789abcdef0123456789abcdef';

  /**
   * The shell: every message asks for large answers by address; this one holds its answer at ADDRESS
   * once, as text or in gzip form (its response's type application/gzip).
   */
  function shell(answer: string | Uint8Array<ArrayBuffer>) {
    const messages: Record<string, unknown>[] = [];
    const held = new Map([[ADDRESS, answer]]);
    const postMessage = (m: string) => {
      messages.push(JSON.parse(m) as Record<string, unknown>);
      return Promise.resolve(JSON.stringify({ ok: true, fetch: ADDRESS }));
    };
    vi.stubGlobal('window', { webkit: { messageHandlers: { velmorada: { postMessage } } } });
    vi.stubGlobal('fetch', (url: string) => {
      const text = held.get(url);
      held.delete(url);
      if (text === undefined) return Promise.resolve(new Response('', { status: 404 }));
      const type = typeof text === 'string' ? 'application/json; charset=utf-8' : 'application/gzip';
      return Promise.resolve(new Response(text, { status: 200, headers: { 'Content-Type': type } }));
    });
    return messages;
  }

  it('fetches the reply at the address the bridge answers with, for either call', async () => {
    const plan = { upsertProductCount: 2, upsert: { jsonl: 'x'.repeat(1 << 20), mutation: 'm', lineCount: 1 } };
    for (const call of [invoke, invokeInSteps]) {
      const messages = shell(JSON.stringify({ ok: true, value: plan }));
      expect(await call('build_import_plan', { rows: [] })).toEqual(plan);
      expect(messages).toEqual([{ cmd: 'build_import_plan', args: { rows: [] }, fetchLarge: true }]);
    }
    shell(JSON.stringify({ ok: false, error: 'planner failed' }));
    await expect(invoke('build_import_plan')).rejects.toBe('planner failed');
  });

  const gzipped = (text: string) => Uint8Array.from(gzipSync(text));

  it('inflates an answer held in gzip form to its very text', async () => {
    const plan = {
      upsert: { jsonl: '{"input":{"title":"Ä € \\"1\\""}}\n'.repeat(50000), mutation: 'm', lineCount: 1 },
    };
    shell(gzipped(JSON.stringify({ ok: true, value: plan })));
    expect(await invokeInSteps('build_import_plan', { rows: [] })).toEqual(plan);
    shell(gzipped('{"ok":true,"value":').subarray(0, 10));
    await expect(invoke('x')).rejects.toBeTruthy();
  });

  it('fails with the reason when the answer cannot be read', async () => {
    shell('{"ok":true,"value":1}');
    expect(await fetchOffThread(ADDRESS)).toEqual({ ok: true, value: 1 });
    await expect(fetchOffThread(ADDRESS)).rejects.toThrow('The answer could not be read: status 404');
    shell('{"ok":true,"value":');
    await expect(invoke('x')).rejects.toMatch(/JSON/);
    vi.stubGlobal('fetch', () => Promise.reject(new TypeError('Load failed')));
    await expect(invoke('x')).rejects.toBe('The answer could not be read: Load failed');
  });
});

describe('messages posted in parts', () => {
  afterEach(() => vi.unstubAllGlobals());

  const OPEN = 'velmorada://app/_post/';
  const ADDRESS = 'velmorada://app/_post/0123456789abcdef0123456789abcdef';

  /** The shell's page, where the shell gathers posted parts at ADDRESS (refusing the part `refuse`, counted from 0). */
  function shellPage(refuse = -1) {
    const posts: { url: string; body: string }[] = [];
    vi.stubGlobal('location', { protocol: 'velmorada:', host: 'app' });
    vi.stubGlobal('fetch', (url: string, init: RequestInit) => {
      posts.push({ url, body: init.body as string });
      if (init.method !== 'POST' || posts.length - 1 === refuse)
        return Promise.resolve(new Response('', { status: 404 }));
      return Promise.resolve(new Response(url === OPEN ? ADDRESS : '', { status: 200 }));
    });
    return posts;
  }

  const rows = Array.from({ length: 30000 }, (_, i) => [`handle-${i}`, `Title "${i}" é`, 'x'.repeat(40), '']);
  const large = { cmd: 'build_import_plan', args: { headers: ['a', 'b', 'c', 'd'], rows }, fetchLarge: true };

  it('posts a large message in parts that make its text, and names their address', async () => {
    const posts = shellPage();
    expect(await messageInParts(large)).toBe(JSON.stringify({ posted: ADDRESS }));
    expect(posts.map((p) => p.url)).toEqual([OPEN, ...posts.slice(1).map(() => ADDRESS)]);
    expect(posts.length).toBeGreaterThan(2);
    expect(posts.slice(0, -1).every((p) => p.body.length >= 1 << 20)).toBe(true);
    expect(posts.map((p) => p.body).join('')).toBe(JSON.stringify(large));
  });

  it('sends a small message, or any message outside the shell, as its text', async () => {
    const posts = shellPage();
    const small = { cmd: 'c', args: { rows: rows.slice(0, 10) }, fetchLarge: true };
    expect(await messageInParts(small)).toBe(JSON.stringify(small));
    vi.stubGlobal('location', { protocol: 'http:', host: 'localhost:5173' });
    expect(await messageInParts(large)).toBe(JSON.stringify(large));
    expect(posts).toEqual([]);
  });

  it('fails with the reason when a part is refused, and the command is not asked', async () => {
    for (const refused of [0, 1]) {
      shellPage(refused);
      const messages: string[] = [];
      vi.stubGlobal('window', {
        webkit: {
          messageHandlers: {
            velmorada: { postMessage: (m: string) => (messages.push(m), Promise.resolve('{"ok":true}')) },
          },
        },
      });
      await expect(invokeInSteps('build_import_plan', large.args)).rejects.toBe(
        'The message could not be sent: status 404',
      );
      expect(messages).toEqual([]);
    }
  });
});
