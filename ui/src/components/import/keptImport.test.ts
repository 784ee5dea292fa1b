import { describe, expect, it } from 'vitest';
import type { Intake, ParsedImportFile } from '@/lib/import/intake';
import type { KeptCell } from '@/state/keptState';
import { acceptFile, beginApply, discardFile, keptImportCell, type ApplyOutcome, type KeptImport } from './keptImport';

type Cell = KeptCell<KeptImport>;

let keys = 0;
/** A key of its own per case: kept cells live as long as the module. */
const newKey = () => `test-import:${++keys}`;

function parsed(filename: string): ParsedImportFile {
  return { filename, size: 1, headers: ['id'], rows: { length: 0 } as unknown as ParsedImportFile['rows'] };
}

/** A read whose end the test chooses. */
function pendingRead() {
  let finish!: (intake: Intake) => void;
  const promise = new Promise<Intake>((resolve) => (finish = resolve));
  return { read: () => promise, finish };
}

const shown = (s: KeptImport) => ({
  file: s.file?.filename ?? null,
  reading: s.reading,
  intakeError: s.intakeError,
  apply: s.apply?.state ?? null,
});

describe('the kept file of an import screen', () => {
  // Each case picks files whose reads end in the order given; the last pick (or a discard after it) wins.
  it.each([
    { name: 'reads ending in order', order: ['a', 'b'], discardAfter: false, want: 'b.csv' },
    { name: 'an earlier read ending last', order: ['b', 'a'], discardAfter: false, want: 'b.csv' },
    { name: 'a discard before both end', order: ['a', 'b'], discardAfter: true, want: null },
    { name: 'a discard, earlier read ending last', order: ['b', 'a'], discardAfter: true, want: null },
  ])('a read of an older pick is dropped: $name', async ({ order, discardAfter, want }) => {
    const cell = keptImportCell(newKey());
    const reads = { a: pendingRead(), b: pendingRead() };
    const done = [acceptFile(cell, 'a.csv', reads.a.read), acceptFile(cell, 'b.csv', reads.b.read)];
    if (discardAfter) discardFile(cell);
    for (const name of order as ('a' | 'b')[]) reads[name].finish({ file: parsed(`${name}.csv`) });
    await Promise.all(done);
    expect(shown(cell.get())).toEqual({ file: want, reading: false, intakeError: null, apply: null });
  });

  it('a read goes on when its screen is gone and is found by the next one; another store never sees it', async () => {
    const key = newKey();
    const other = keptImportCell(newKey());
    const { read, finish } = pendingRead();
    const done = acceptFile(keptImportCell(key), 'big.csv', read);
    // The screen is left and opened again: the same key finds the read under way.
    expect(shown(keptImportCell(key).get()).reading).toBe(true);
    const file = parsed('big.csv');
    finish({ file });
    await done;
    expect(keptImportCell(key).get().file).toBe(file);
    expect(shown(other.get())).toEqual({ file: null, reading: false, intakeError: null, apply: null });
  });

  it('a refused file keeps why, and the next pick clears it', async () => {
    const cell = keptImportCell(newKey());
    await acceptFile(cell, 'empty.csv', () => Promise.resolve({ error: 'CSV looks empty or unreadable.' }));
    expect(shown(cell.get())).toEqual({
      file: null,
      reading: false,
      intakeError: 'CSV looks empty or unreadable.',
      apply: null,
    });
    const { read, finish } = pendingRead();
    const done = acceptFile(cell, 'ok.csv', read);
    expect(shown(cell.get())).toEqual({ file: null, reading: true, intakeError: null, apply: null });
    finish({ file: parsed('ok.csv') });
    await done;
    expect(shown(cell.get()).file).toBe('ok.csv');
  });
});

describe('the Apply of a kept file', () => {
  async function withFile(name = 'edited.csv') {
    const cell = keptImportCell(newKey());
    await acceptFile(cell, name, () => Promise.resolve({ file: parsed(name) }));
    return cell;
  }

  it('a started apply drops the file and records what was sent, so its plan is never offered again', async () => {
    const cell = await withFile();
    const record = beginApply(cell, 'edited.csv');
    expect(shown(cell.get()).apply).toBe('sending');
    record({ ok: true, opId: 'gid://shopify/BulkOperation/100', steps: ['Upsert products', 'Set metafields'] });
    expect(cell.get()).toMatchObject({
      file: null,
      apply: {
        state: 'sent',
        filename: 'edited.csv',
        opId: 'gid://shopify/BulkOperation/100',
        steps: ['Upsert products', 'Set metafields'],
      },
    });
  });

  it('a failed start keeps the file with the error; pressing again clears the error', async () => {
    const cell = await withFile();
    beginApply(cell, 'edited.csv')({ ok: false, error: 'Staged upload failed: HTTP 500' });
    expect(cell.get()).toMatchObject({ apply: { state: 'failed', error: 'Staged upload failed: HTTP 500' } });
    expect(shown(cell.get()).file).toBe('edited.csv');
    beginApply(cell, 'edited.csv');
    expect(shown(cell.get()).apply).toBe('sending');
  });

  // The plan the user saw is the one sent: until the send has ended, its file stays on the screen.
  it.each<{ name: string; outcome: ApplyOutcome; after: ReturnType<typeof shown> }>([
    {
      name: 'starts',
      outcome: { ok: true, opId: 'gid://shopify/BulkOperation/1', steps: ['Upsert products'] },
      after: { file: null, reading: false, intakeError: null, apply: 'sent' },
    },
    {
      name: 'is refused',
      outcome: { ok: false, error: 'refused' },
      after: { file: 'edited.csv', reading: false, intakeError: null, apply: 'failed' },
    },
  ])('a file being sent is neither discarded nor replaced, and its send $name on it', async ({ outcome, after }) => {
    const cell = await withFile();
    const record = beginApply(cell, 'edited.csv');
    discardFile(cell);
    let read = false;
    await acceptFile(cell, 'other.csv', () => {
      read = true;
      return Promise.resolve({ file: parsed('other.csv') });
    });
    expect(read).toBe(false);
    expect(shown(cell.get())).toEqual({
      file: 'edited.csv',
      reading: false,
      intakeError:
        'other.csv was not taken: edited.csv is being sent to the store. Choose it again once the send has started or failed.',
      apply: 'sending',
    });
    record(outcome);
    expect(shown(cell.get())).toEqual(after);
  });

  it.each<{ name: string; replace: (cell: Cell) => unknown; file: string | null }>([
    { name: 'discarded', replace: (cell) => discardFile(cell), file: null },
    {
      name: 'replaced by another pick',
      replace: (cell) => acceptFile(cell, 'other.csv', () => Promise.resolve({ file: parsed('other.csv') })),
      file: 'other.csv',
    },
  ])('once its send has failed, the file may be $name', async ({ replace, file }) => {
    const cell = await withFile();
    beginApply(cell, 'edited.csv')({ ok: false, error: 'refused' });
    await replace(cell);
    expect(shown(cell.get())).toEqual({ file, reading: false, intakeError: null, apply: null });
  });
});
