// The follow-on queue of multi-step imports and the background inspection,
// driven through the real StoreProvider on a bare page (the import screens
// that queue steps live elsewhere).
import { bulkOp, FakeBackend } from './backend.mjs';
import { assertEqual, sleep, waitFor } from './lib.mjs';

const A = 'alpha.myshopify.com';
const B = 'bravo.myshopify.com';

function backend(...domains) {
  const b = new FakeBackend();
  for (const d of domains) b.addShop(d);
  b.setFile({ ...b.file, currentStoreId: domains[0] });
  return b;
}

const imports = (b) => b.callsOf('start_bulk_import').map((c) => c.args);

function setStatus(b, domain, n, status, over = {}) {
  const ops = b.shops.get(domain).ops;
  const i = ops.findIndex((o) => o.id.endsWith(`/${n}`));
  ops[i] = { ...ops[i], status, ...over };
}

async function startChain(t, b) {
  const app = await t.open(b, '/', { harness: true });
  await app.page.getByTestId('current').getByText(A).waitFor();
  await app.page.getByRole('button', { name: 'start chain' }).click();
  await app.page.getByTestId('jobs').getByText('100:Created').waitFor();
  await app.pause();
  return app;
}

export default [
  {
    name: 'a three-step import runs each step once the one before it has completed',
    async fn(t) {
      const b = backend(A);
      const app = await startChain(t, b);
      assertEqual(imports(b)[0].meta, { kind: 'products_import', label: 'Upsert products' }, 'first step meta');

      setStatus(b, A, 100, 'Completed', { count: '3 objects' });
      await app.advance(10_000);
      await waitFor(() => imports(b).length === 2, 'second step started');
      assertEqual(
        imports(b)[1],
        {
          domain: A,
          token: `tok-${A}`,
          mutationString: 'mutation m2',
          jsonlContent: '{"n":2}',
          meta: { kind: 'products_import', label: 'Set metafields' },
        },
        'second step',
      );
      await waitFor(() => b.notifications.length === 2, 'notifications of the first step');
      assertEqual(
        b.notifications,
        [
          { title: 'Import finished', body: 'Bulk Operation #100 · 3 objects' },
          { title: 'Set metafields queued', body: 'Bulk Operation #101' },
        ],
        'notifications',
      );

      // The third step waits behind the second step's operation.
      await app.advance(10_000);
      await sleep(150);
      assertEqual(imports(b).length, 2, 'third step not yet started');

      setStatus(b, A, 101, 'Completed');
      await app.advance(10_000);
      await waitFor(() => imports(b).length === 3, 'third step started');
      assertEqual(imports(b)[2].mutationString, 'mutation m3', 'third step mutation');
      await waitFor(() => b.notifications.length === 4, 'third step queued');
      assertEqual(b.notifications[3], { title: 'Delete products queued', body: 'Bulk Operation #102' }, 'third notice');

      setStatus(b, A, 102, 'Completed');
      await app.advance(10_000);
      await waitFor(() => b.notifications.length === 5, 'last step announced');
      await app.advance(60_000);
      await sleep(150);
      assertEqual(imports(b).length, 3, 'steps started in all');
    },
  },
  {
    name: 'queued steps run with the store they were queued for, also when released by the first list after a switch',
    async fn(t) {
      const b = backend(A, B);
      const app = await startChain(t, b);
      // The operation turns up finished in the list of the store switched to.
      b.shops.get(B).ops = [bulkOp(100, { type: 'Import', status: 'Completed' }), bulkOp(7)];
      await app.page.getByRole('button', { name: `switch ${B}` }).click();
      await app.page.getByTestId('current').getByText(B).waitFor();
      await waitFor(() => imports(b).length === 2, 'second step started');
      assertEqual([imports(b)[1].domain, imports(b)[1].token], [A, `tok-${A}`], 'store of the second step');
      await waitFor(() => b.notifications.length === 1, 'queued notice');
      assertEqual(b.notifications, [{ title: 'Set metafields queued', body: 'Bulk Operation #101' }], 'notifications');
    },
  },
  {
    name: 'when a step fails the remaining steps are reported skipped and never run',
    async fn(t) {
      const b = backend(A);
      const app = await startChain(t, b);
      setStatus(b, A, 100, 'Failed');
      await app.advance(10_000);
      await waitFor(() => b.notifications.length === 2, 'notifications');
      assertEqual(
        b.notifications,
        [
          { title: 'Import failed', body: 'Bulk Operation #100' },
          { title: 'Follow-on import skipped', body: 'Previous op failed — skipped: Set metafields, Delete products.' },
        ],
        'notifications',
      );
      await app.advance(60_000);
      await sleep(150);
      assertEqual(imports(b).length, 1, 'steps started');
    },
  },
  {
    name: 'a follow-on step that cannot start is reported and the steps behind it are dropped',
    async fn(t) {
      const b = backend(A);
      const app = await startChain(t, b);
      b.override('start_bulk_import', () => {
        throw 'Staged upload rejected: file too large';
      });
      setStatus(b, A, 100, 'Completed');
      await app.advance(10_000);
      await waitFor(() => b.notifications.length === 2, 'notifications');
      assertEqual(
        b.notifications[1],
        { title: 'Set metafields failed', body: 'Staged upload rejected: file too large' },
        'failure',
      );
      await app.advance(60_000);
      await sleep(150);
      assertEqual(imports(b).length, 2, 'start attempts');
      assertEqual(b.notifications.length, 2, 'notifications in all');
    },
  },
  {
    name: 'every finished import with a result file is inspected once, also when its inspection failed',
    async fn(t) {
      const b = backend(A);
      b.shops.get(A).ops = [
        bulkOp(3, { type: 'Import', status: 'Running', resultUrl: null }),
        bulkOp(2, { type: 'Import', resultUrl: 'https://files.example/bad' }),
        bulkOp(1, { type: 'Import', resultUrl: 'https://files.example/r1' }),
        bulkOp(0, { type: 'Export', resultUrl: 'https://files.example/e0' }),
      ];
      b.override('inspect_bulk_result', ({ url }) => {
        if (url.endsWith('/bad')) throw 'result URL returned HTTP 403 Forbidden';
        return { totalLines: 5, successCount: 2, errorCount: 3, unparseableCount: 0, firstErrors: [] };
      });
      const app = await t.open(b, '/', { harness: true });
      await app.page.getByTestId('error-counts').getByText('{"gid://shopify/BulkOperation/1":3}').waitFor();
      await app.pause();
      setStatus(b, A, 3, 'Completed', { resultUrl: 'https://files.example/r3' });
      await app.advance(10_000);
      await waitFor(() => b.callsOf('inspect_bulk_result').length === 3, 'third inspection');
      await app.advance(60_000);
      await app.advance(60_000);
      await waitFor(() => b.callsOf('get_bulk_operations').length >= 5, 'later fetches');
      await sleep(150);
      assertEqual(
        b.callsOf('inspect_bulk_result').map((c) => c.args.url),
        ['https://files.example/bad', 'https://files.example/r1', 'https://files.example/r3'],
        'inspected result files',
      );
      await app.page
        .getByTestId('error-counts')
        .getByText('{"gid://shopify/BulkOperation/1":3,"gid://shopify/BulkOperation/3":3}')
        .waitFor();
      // Operation 3 finished while watched: announced once its file was read, with the failed lines.
      assertEqual(
        b.notifications,
        [{ title: 'Import finished with 3 failed lines of 5', body: 'Bulk Operation #3 · 10 objects' }],
        'announcement',
      );
    },
  },
  {
    name: 'a finished import is announced after its result file is read: with its failed lines, or plainly when every line applied or the file cannot be read',
    async fn(t) {
      const b = backend(A);
      b.shops.get(A).ops = [
        bulkOp(3, { type: 'Import', status: 'Running', count: '1 object' }),
        bulkOp(2, { type: 'Import', status: 'Running', count: '3 objects' }),
        bulkOp(1, { type: 'Import', status: 'Running', count: '3 objects' }),
      ];
      const reading = b.gate('inspect_bulk_result', ({ url }) => url.endsWith('/r1'));
      b.override('inspect_bulk_result', ({ url }) => {
        if (url.endsWith('/r1'))
          return { totalLines: 3, successCount: 2, errorCount: 1, unparseableCount: 0, firstErrors: [] };
        if (url.endsWith('/r2'))
          return { totalLines: 3, successCount: 3, errorCount: 0, unparseableCount: 0, firstErrors: [] };
        throw 'result URL returned HTTP 403 Forbidden';
      });
      const app = await t.open(b, '/', { harness: true });
      await waitFor(() => b.callsOf('get_bulk_operations').length >= 1, 'first fetch');
      await app.pause();
      setStatus(b, A, 1, 'Completed', { resultUrl: 'https://files.example/r1' });
      setStatus(b, A, 2, 'Completed', { resultUrl: 'https://files.example/r2' });
      setStatus(b, A, 3, 'Completed', { resultUrl: 'https://files.example/r3' });
      await app.advance(10_000);
      await reading.arrived;
      await waitFor(() => b.notifications.length === 2, 'two announcements');
      assertEqual(
        [...b.notifications].sort((x, y) => x.body.localeCompare(y.body)),
        [
          { title: 'Import finished', body: 'Bulk Operation #2 · 3 objects' },
          { title: 'Import finished', body: 'Bulk Operation #3 · 1 object' },
        ],
        'announcements while the first file is read',
      );
      reading.release();
      await waitFor(() => b.notifications.length === 3, 'third announcement');
      assertEqual(
        b.notifications[2],
        { title: 'Import finished with 1 failed line of 3', body: 'Bulk Operation #1 · 3 objects' },
        'failed lines',
      );
    },
  },
];
