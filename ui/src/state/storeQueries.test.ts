import { QueryClient, QueryObserver } from '@tanstack/react-query';
import { afterEach, describe, expect, it } from 'vitest';
import type { StoreRecord } from '@/lib/storeRecord';
import type { JobEntry } from './jobs';
import { jobListQuery } from './storeQueries';

const store = (id: string) => ({ id, domain: id, token: `tok-${id}` }) as StoreRecord;
const A = store('alpha.myshopify.com');
const B = store('bravo.myshopify.com');
const list = (name: string, status = 'Completed') => [{ id: name, name, status } as JobEntry];

/** A job-list fetch per store whose answers the test releases by hand. */
function pendingFetches() {
  const waiting: Array<{ domain: string; resolve: (jobs: JobEntry[]) => void }> = [];
  const fetchList = (s: StoreRecord) =>
    new Promise<JobEntry[]>((resolve) => waiting.push({ domain: s.domain, resolve }));
  const answer = async (domain: string, jobs: JobEntry[]) => {
    const i = waiting.findIndex((w) => w.domain === domain);
    waiting.splice(i, 1)[0]!.resolve(jobs);
    await new Promise((r) => setTimeout(r, 0));
  };
  return { fetchList, answer, waiting };
}

const cleanups: Array<() => void> = [];
afterEach(() => cleanups.splice(0).forEach((done) => done()));

/** One observer of the job list, as the provider holds it, moved from store to store. */
function watch(first: StoreRecord | null, fetchList: (s: StoreRecord) => Promise<JobEntry[]>) {
  const client = new QueryClient();
  const observer = new QueryObserver(client, jobListQuery(first, fetchList));
  const unsubscribe = observer.subscribe(() => {});
  cleanups.push(() => {
    unsubscribe();
    client.clear();
  });
  return {
    open: (s: StoreRecord | null) => observer.setOptions(jobListQuery(s, fetchList)),
    shown: () => observer.getCurrentResult().data?.map((j) => j.name),
  };
}

describe('job list per store', () => {
  it('shows nothing of the store left while the new one has not answered, and its own list once it has', async () => {
    const f = pendingFetches();
    const view = watch(A, f.fetchList);
    await f.answer(A.domain, list('a1'));
    expect(view.shown()).toEqual(['a1']);
    view.open(B);
    expect(view.shown()).toBeUndefined();
    await f.answer(B.domain, list('b1'));
    expect(view.shown()).toEqual(['b1']);
  });

  it('a late answer of the store left never appears under the open one, and coming back shows that store’s own list', async () => {
    const f = pendingFetches();
    const view = watch(A, f.fetchList);
    await f.answer(A.domain, list('a1'));
    view.open(B);
    await f.answer(B.domain, list('b1'));
    expect(f.waiting).toEqual([]);
    view.open(A);
    expect(view.shown()).toEqual(['a1']);
    view.open(B);
    await f.answer(A.domain, list('a2'));
    expect(view.shown()).toEqual(['b1']);
    await f.answer(B.domain, list('b2'));
    view.open(A);
    expect(view.shown()).toEqual(['a2']);
  });

  it('reads nothing while no store is open', () => {
    const f = pendingFetches();
    const view = watch(null, f.fetchList);
    expect(f.waiting).toEqual([]);
    expect(view.shown()).toBeUndefined();
  });
});
