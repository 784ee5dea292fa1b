import { afterEach, describe, expect, it, vi } from 'vitest';
import { invoke, invokeInSteps } from '@/lib/bridge';
import { startBulkImport } from '@/state/startBulkImport';
import { keepUploadedLines, uploadedLines } from '@/lib/import/uploadedLines';
import { closeLinesHolder, heldLinesOf, holdLines, letGoLines, newLinesHolder } from './heldLines';

const address = (n: number) => `velmorada://app/_lines/${n.toString(16).padStart(32, '0')}`;

/** The shell's page: what the page asks of held lines, and the lines it holds by address. */
function shell(held: Record<string, string> = {}) {
  const asked: { url: string; method: string }[] = [];
  const messages: Record<string, unknown>[] = [];
  vi.stubGlobal('fetch', (url: string, init: RequestInit = {}) => {
    asked.push({ url, method: init.method ?? 'GET' });
    const [at = '', query = ''] = url.split('?n=');
    const lines = held[at];
    if (lines === undefined) return Promise.reject(new TypeError('Load failed'));
    const split = lines.split('\n');
    const answer = query.split(',').map((n) => split[Number(n) - 1] ?? null);
    return Promise.resolve(new Response(JSON.stringify(answer), { status: 200 }));
  });
  const reply = { value: null as unknown };
  vi.stubGlobal('window', {
    webkit: {
      messageHandlers: {
        velmorada: {
          postMessage: (m: string) => {
            messages.push(JSON.parse(m) as Record<string, unknown>);
            return Promise.resolve(JSON.stringify({ ok: true, value: reply.value }));
          },
        },
      },
    },
  });
  const letGo = () => asked.filter((a) => a.method === 'DELETE').map((a) => a.url);
  return { asked, messages, reply, letGo };
}

describe('lines the shell holds', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('are let go in the shell once, when the last of their holders lets go', () => {
    const s = shell();
    const screen = newLinesHolder();
    const apply = newLinesHolder();
    holdLines(screen, [address(1), address(2), '{"input":{}}']);
    holdLines(apply, [address(2)]);
    // The screen keeps only the plan it shows; the apply still holds the other one.
    letGoLines(screen, [address(2)]);
    expect(s.letGo()).toEqual([address(1)]);
    closeLinesHolder(screen);
    expect(s.letGo()).toEqual([address(1)]);
    closeLinesHolder(apply);
    expect(s.letGo()).toEqual([address(1), address(2)]);
    // A closed holder (a screen left while it built) lets go of what it is handed at once,
    // unless another still holds it.
    const other = newLinesHolder();
    holdLines(other, [address(4)]);
    holdLines(screen, [address(3), address(4)]);
    expect(s.letGo()).toEqual([address(1), address(2), address(3)]);
    closeLinesHolder(other);
    expect(s.letGo()).toEqual([address(1), address(2), address(3), address(4)]);
  });

  it('are asked for with a plan, and the plan answered with their addresses is held by its holder', async () => {
    const s = shell();
    const plan = {
      upsert: { mutation: 'm', jsonl: address(5), lineCount: 1 },
      metafields: { mutation: 'm', jsonl: address(6), lineCount: 1 },
      delete: null,
      upsertProductCount: 1,
    };
    s.reply.value = plan;
    expect(heldLinesOf(plan)).toEqual([address(5), address(6)]);
    const holder = newLinesHolder();
    expect(await invokeInSteps('build_import_plan', { rows: [] }, holder)).toEqual(plan);
    expect(await invokeInSteps('build_import_plan', { rows: [] })).toEqual(plan);
    expect(s.messages).toEqual([
      { cmd: 'build_import_plan', args: { rows: [] }, fetchLarge: true, holdLines: true },
      { cmd: 'build_import_plan', args: { rows: [] }, fetchLarge: true },
    ]);
    closeLinesHolder(holder);
    expect(s.letGo()).toEqual([address(5), address(6)]);
  });

  it('are sent by address, and the rows of refused lines named from them by number', async () => {
    const s = shell({ [address(7)]: '{"input":{"handle":"a"}}\n{"input":{"handle":"b"}}' });
    s.reply.value = { id: 'gid://shopify/BulkOperation/7' };
    await startBulkImport('d', 't', 'mutation m', address(7), null);
    s.reply.value = { id: 'gid://shopify/BulkOperation/8' };
    await startBulkImport('d', 't', 'mutation m', '{"n":1}\n{"n":2}', null);
    const [held, text] = s.messages;
    expect(held).toMatchObject({ args: { jsonlContent: address(7) }, heldArgs: ['jsonlContent'] });
    expect(text).toMatchObject({ args: { jsonlContent: '{"n":1}\n{"n":2}' } });
    expect(text).not.toHaveProperty('heldArgs');
    expect(await uploadedLines('gid://shopify/BulkOperation/7', [2, 3])).toEqual([
      '{"input":{"handle":"b"}}',
      undefined,
    ]);
    expect(await uploadedLines('gid://shopify/BulkOperation/8', [2, 3])).toEqual(['{"n":2}', undefined]);
    expect(await uploadedLines('gid://shopify/BulkOperation/9', [1])).toEqual([undefined]);
    // The kept operations hold their lines until newer ones push them out.
    expect(s.letGo()).toEqual([]);
    for (let i = 0; i < 20; i++) keepUploadedLines(`op${i}`, `{"n":${i}}`);
    expect(s.letGo()).toEqual([address(7)]);
    await expect(invoke('x', {}, ['a'])).resolves.toBeDefined();
    expect(s.messages.at(-1)).toEqual({ cmd: 'x', args: {}, fetchLarge: true, heldArgs: ['a'] });
  });
});
