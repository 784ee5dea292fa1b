import { describe, expect, it } from 'vitest';
import type { JobEntry } from './jobs';
import {
  enqueueFollowup,
  finishedImportNotice,
  initialWatcherState,
  processJobList,
  type FollowupEntry,
  type WatchEffect,
  type WatcherState,
} from './watcher';

const job = (n: number, status: string, over: Partial<JobEntry> = {}): JobEntry => ({
  id: `gid://shopify/BulkOperation/${n}`,
  type: 'Export',
  name: `Bulk Operation #${n}`,
  status,
  count: '7 objects',
  timestamp: n,
  resultUrl: null,
  ...over,
});

/** Runs lists of one store through the watcher, collecting the effects. */
function run(lists: JobEntry[][], state: WatcherState = initialWatcherState, store = 'a') {
  const all = [];
  for (const list of lists) {
    const step = processJobList(state, store, list);
    state = step.state;
    all.push(step.effects);
  }
  return { state, effects: all };
}

const entry = (...labels: string[]): FollowupEntry => ({
  storeDomain: 'a.myshopify.com',
  storeToken: 'tok',
  kind: 'products_import',
  ops: labels.map((label) => ({ mutation: `m ${label}`, jsonl: '{}', label })),
});

describe('job watcher', () => {
  it('records the first list silently and announces later transitions once', () => {
    const { effects } = run([
      [job(1, 'Completed'), job(2, 'Failed'), job(3, 'Running')],
      [job(1, 'Completed'), job(2, 'Failed'), job(3, 'Completed')],
      [job(1, 'Completed'), job(2, 'Failed'), job(3, 'Completed')],
    ]);
    expect(effects).toEqual([
      [],
      [{ kind: 'notify', title: 'Export finished', body: 'Bulk Operation #3 · 7 objects' }],
      [],
    ]);
  });

  it.each([
    ['Completed', 'Import', { title: 'Import finished', body: 'Bulk Operation #5 · 7 objects' }],
    ['Failed', 'Import', { title: 'Import failed', body: 'Bulk Operation #5' }],
    ['Cancelled', 'Export', { title: 'Export cancelled', body: 'Bulk Operation #5' }],
    ['Completed', 'Query', { title: 'Export finished', body: 'Bulk Operation #5 · 7 objects' }],
  ])('announces %s of an operation of type %s', (status, type, notice) => {
    const { effects } = run([[job(4, 'Running')], [job(5, status, { type })]]);
    expect(effects[1]).toEqual([{ kind: 'notify', ...notice }]);
  });

  it('does not announce Expired or other non-terminal statuses', () => {
    const { effects } = run([[job(1, 'Running')], [job(1, 'Expired')], [job(1, 'Canceling')]]);
    expect(effects.flat()).toEqual([]);
  });

  it('records the first list of another store silently', () => {
    const first = run([[job(1, 'Running')]]);
    const switched = run(
      [
        [job(8, 'Completed'), job(9, 'Running')],
        [job(8, 'Completed'), job(9, 'Failed')],
      ],
      first.state,
      'b',
    );
    expect(switched.effects).toEqual([[], [{ kind: 'notify', title: 'Export failed', body: 'Bulk Operation #9' }]]);
  });

  // Lists of stores a and b in the order they are fetched as the user
  // switches; each case names the announcements of every list.
  it.each<[string, Array<[string, JobEntry[]]>, string[][]]>([
    [
      'an export of a that ends while b is open is announced when a is open again',
      [
        ['a', [job(1, 'Running')]],
        ['b', [job(5, 'Completed')]],
        ['b', [job(5, 'Completed')]],
        ['a', [job(1, 'Completed')]],
      ],
      [[], [], [], ['Export finished']],
    ],
    [
      'an operation of a created and finished while b was open is announced',
      [
        ['a', [job(1, 'Completed')]],
        ['b', [job(5, 'Running')]],
        ['a', [job(2, 'Failed'), job(1, 'Completed')]],
      ],
      [[], [], ['Export failed']],
    ],
    [
      'operations already finished when a store is first listed are never announced, also later',
      [
        ['a', [job(1, 'Running')]],
        ['b', [job(5, 'Completed'), job(6, 'Cancelled')]],
        ['a', [job(1, 'Running')]],
        ['b', [job(5, 'Completed'), job(6, 'Cancelled')]],
      ],
      [[], [], [], []],
    ],
    [
      'going back and forth announces an operation once',
      [
        ['a', [job(1, 'Running')]],
        ['a', [job(1, 'Completed')]],
        ['b', [job(5, 'Running')]],
        ['a', [job(1, 'Completed')]],
        ['b', [job(5, 'Completed')]],
        ['a', [job(1, 'Completed')]],
      ],
      [[], ['Export finished'], [], [], ['Export finished'], []],
    ],
  ])('%s', (_what, lists, titles) => {
    let state = initialWatcherState;
    const got: string[][] = [];
    for (const [store, list] of lists) {
      const step = processJobList(state, store, list);
      state = step.state;
      got.push(step.effects.flatMap((e) => (e.kind === 'notify' ? [e.title] : [])));
    }
    expect(got).toEqual(titles);
  });
});

describe('follow-on queue', () => {
  const queued = (n: number, e: FollowupEntry, state = initialWatcherState) =>
    enqueueFollowup(state, `gid://shopify/BulkOperation/${n}`, e);

  it('releases the steps of a completed operation once, as one entry', () => {
    const start = run([[job(1, 'Running')]]);
    const state = queued(1, entry('Set metafields', 'Delete products'), start.state);
    const { effects, state: after } = run([[job(1, 'Completed')], [job(1, 'Completed')]], state);
    expect(effects[0]).toContainEqual({ kind: 'runFollowup', entry: entry('Set metafields', 'Delete products') });
    expect(effects[1]).toEqual([]);
    expect(after.queue.size).toBe(0);
  });

  it.each([
    ['Failed', 'Previous op failed — skipped: Set metafields, Delete products.'],
    ['Cancelled', 'Previous op cancelled — skipped: Set metafields, Delete products.'],
  ])('drops the steps behind a %s operation with one notice', (status, body) => {
    const start = run([[job(1, 'Running')]]);
    const { effects, state } = run(
      [[job(1, status)]],
      queued(1, entry('Set metafields', 'Delete products'), start.state),
    );
    expect(effects[0]?.filter((e) => e.kind !== 'notify' || e.title === 'Follow-on import skipped')).toEqual([
      { kind: 'notify', title: 'Follow-on import skipped', body },
    ]);
    expect(state.queue.size).toBe(0);
  });

  it('keeps the steps behind an Expired operation', () => {
    const start = run([[job(1, 'Running')]]);
    const { effects, state } = run([[job(1, 'Expired')]], queued(1, entry('Set metafields'), start.state));
    expect(effects.flat()).toEqual([]);
    expect(state.queue.size).toBe(1);
  });

  it('releases steps whose operation turns up finished in a silent list', () => {
    const start = run([[job(1, 'Running')]]);
    const state = queued(1, entry('Set metafields'), start.state);
    const { effects } = run([[job(1, 'Completed'), job(2, 'Completed')]], state, 'b');
    expect(effects[0]).toEqual([{ kind: 'runFollowup', entry: entry('Set metafields') }]);
  });

  it('chains: each released entry re-queued under the new operation runs after it', () => {
    let state = queued(1, entry('Set metafields', 'Delete products'), run([[job(1, 'Running')]]).state);
    let step = processJobList(state, 'a', [job(1, 'Completed')]);
    const released = step.effects.find((e) => e.kind === 'runFollowup');
    expect(released).toBeDefined();
    // What the provider does after starting the first released step.
    const [, ...rest] = (released as { entry: FollowupEntry }).entry.ops;
    state = enqueueFollowup(step.state, 'gid://shopify/BulkOperation/2', { ...entry(), ops: rest });
    step = processJobList(state, 'a', [job(2, 'Created'), job(1, 'Completed')]);
    expect(step.effects).toEqual([]);
    step = processJobList(step.state, 'a', [job(2, 'Completed'), job(1, 'Completed')]);
    expect(step.effects).toContainEqual({ kind: 'runFollowup', entry: entry('Delete products') });
  });

  it('ignores an empty step list and replaces an entry queued under the same id', () => {
    expect(queued(1, entry()).queue.size).toBe(0);
    const twice = queued(1, entry('Second'), queued(1, entry('First')));
    expect(twice.queue.get('gid://shopify/BulkOperation/1')).toEqual(entry('Second'));
  });
});

describe('background inspection', () => {
  it('inspects each finished import with a result file once', () => {
    const imp = (n: number, resultUrl: string | null, status = 'Completed') =>
      job(n, status, { type: 'Import', resultUrl });
    const { effects } = run([
      [imp(1, 'https://r/1'), imp(2, null, 'Running'), job(3, 'Completed', { resultUrl: 'https://r/3' }), imp(4, '')],
      [imp(1, 'https://r/1'), imp(2, 'https://r/2')],
      [imp(1, 'https://r/1'), imp(2, 'https://r/2')],
    ]);
    const inspections = effects.map((list) => list.filter((e) => e.kind === 'inspect'));
    expect(inspections).toEqual([
      [{ kind: 'inspect', id: 'gid://shopify/BulkOperation/1', url: 'https://r/1' }],
      // Operation 2 was seen running: its announcement rides with the inspection.
      [{ kind: 'inspect', id: 'gid://shopify/BulkOperation/2', url: 'https://r/2', announce: imp(2, 'https://r/2') }],
      [],
    ]);
  });
});

describe('announcement of a finished import', () => {
  it('waits for the inspection of its result file, which carries the announcement', () => {
    const done = job(5, 'Completed', { type: 'Import', resultUrl: 'https://r/5' });
    const { effects } = run([[job(5, 'Running', { type: 'Import' })], [done], [done]]);
    expect(effects[1]).toEqual([{ kind: 'inspect', id: done.id, url: 'https://r/5', announce: done }]);
    expect(effects[2]).toEqual([]);
  });

  it('is not held for an import finished before the interface started, which is inspected silently', () => {
    const done = job(5, 'Completed', { type: 'Import', resultUrl: 'https://r/5' });
    expect(run([[done]]).effects[0]).toEqual([{ kind: 'inspect', id: done.id, url: 'https://r/5' }]);
  });

  it.each<[string, { errorCount: number; totalLines: number } | null, string]>([
    ['every line applied', { errorCount: 0, totalLines: 3 }, 'Import finished'],
    ['one failed line', { errorCount: 1, totalLines: 3 }, 'Import finished with 1 failed line of 3'],
    ['several failed lines', { errorCount: 2, totalLines: 2 }, 'Import finished with 2 failed lines of 2'],
    ['no reading of the file', null, 'Import finished'],
  ])('%s: %s', (_what, result, title) => {
    const done = job(5, 'Completed', { type: 'Import', count: '3 objects' });
    expect(finishedImportNotice(done, result)).toEqual({ title, body: 'Bulk Operation #5 · 3 objects' });
  });
});

describe('membership step of a collections import', () => {
  const membership = [
    { id: 'gid://shopify/Collection/1', handle: 'summer', add: ['gid://shopify/Product/2'], remove: [] },
  ];
  const withMembership = (...labels: string[]): FollowupEntry => ({ ...entry(...labels), membership });
  const op = (n: number) => `gid://shopify/BulkOperation/${n}`;

  // Each case queues one entry behind operation 1 (Running in the first
  // list), then lists operation 1 with the given status.
  it.each<[string, FollowupEntry, string, WatchEffect[], number]>([
    [
      'alone behind a completed step, it is released',
      withMembership(),
      'Completed',
      [{ kind: 'runFollowup', entry: withMembership() }],
      0,
    ],
    [
      'alone behind a failed step, it is reported skipped',
      withMembership(),
      'Failed',
      [
        {
          kind: 'notify',
          title: 'Follow-on import skipped',
          body: 'Previous op failed — skipped: Collection membership.',
        },
      ],
      0,
    ],
    [
      'behind bulk steps of a cancelled step, it is skipped with them',
      withMembership('Set metafields'),
      'Cancelled',
      [
        {
          kind: 'notify',
          title: 'Follow-on import skipped',
          body: 'Previous op cancelled — skipped: Set metafields, Collection membership.',
        },
      ],
      0,
    ],
    ['alone behind an expired step, it stays queued', withMembership(), 'Expired', [], 1],
  ])('%s', (_what, queuedEntry, status, expected, left) => {
    const start = run([[job(1, 'Running')]]);
    const step = processJobList(enqueueFollowup(start.state, op(1), queuedEntry), 'a', [job(1, status)]);
    const effects = step.effects.filter((e) => e.kind !== 'notify' || e.title === 'Follow-on import skipped');
    expect(effects).toEqual(expected);
    expect(step.state.queue.size).toBe(left);
  });

  it.each<[string, FollowupEntry, number]>([
    ['no steps and no membership', entry(), 0],
    ['no steps and an empty membership list', { ...entry(), membership: [] }, 0],
    ['only a membership step', withMembership(), 1],
  ])('queueing %s leaves %i entries', (_what, queuedEntry, size) => {
    expect(enqueueFollowup(initialWatcherState, op(1), queuedEntry).queue.size).toBe(size);
  });

  it('runs after the last bulk step: re-queued alone under the operation that step started', () => {
    let step = processJobList(
      enqueueFollowup(run([[job(1, 'Running')]]).state, op(1), withMembership('Set metafields')),
      'a',
      [job(1, 'Completed')],
    );
    const released = step.effects.find((e) => e.kind === 'runFollowup');
    expect(released).toEqual({ kind: 'runFollowup', entry: withMembership('Set metafields') });
    // What the provider does after starting "Set metafields" as operation 2.
    step = processJobList(enqueueFollowup(step.state, op(2), withMembership()), 'a', [
      job(2, 'Running'),
      job(1, 'Completed'),
    ]);
    expect(step.effects).toEqual([]);
    step = processJobList(step.state, 'a', [job(2, 'Completed'), job(1, 'Completed')]);
    expect(step.effects).toContainEqual({ kind: 'runFollowup', entry: withMembership() });
    expect(step.state.queue.size).toBe(0);
  });
});
