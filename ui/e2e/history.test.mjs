// The history screen against the scripted bridge: its rows, cancel, the CSV
// download with the save dialog, the import result inspector and the
// translation download dialog.
import { bulkOp, FakeBackend } from './backend.mjs';
import { assert, assertEqual, sleep, waitFor } from './lib.mjs';

const A = 'alpha.myshopify.com';
const gid = (n) => `gid://shopify/BulkOperation/${n}`;
// The page clock starts here (lib.mjs).
const T0 = Date.parse('2026-03-01T10:00:00Z');
const at = (msBefore) => new Date(T0 - msBefore).toISOString();

function seeded(ops, details = {}) {
  const b = new FakeBackend();
  b.addShop(A, { ops, details: { name: 'Alpha Goods', ...details } });
  b.setFile({ ...b.file, currentStoreId: A });
  return b;
}

const row = (page, n) => page.locator(`tr[data-job-id="${gid(n)}"]`);
const cells = async (page, n) => (await row(page, n).locator('td').allInnerTexts()).map((s) => s.trim());
const seconds = (text) => {
  const m = /^(?:(\d+)h )?(?:(\d+)m )?(\d+)s$/.exec(text);
  assert(m, `not a duration: ${text}`);
  return Number(m[1] ?? 0) * 3600 + Number(m[2] ?? 0) * 60 + Number(m[3]);
};

async function openHistory(t, b, opts) {
  const app = await t.open(b, '/history', opts);
  await app.page.getByRole('heading', { name: 'Transfer History' }).waitFor();
  return app;
}

/** Hovers an element and returns the text of the tooltip it opens. */
async function tooltipOf(app, locator) {
  // The kit's tooltips track the pointer after it leaves their trigger and
  // block other triggers until a later move shows it is gone: leave, let the
  // page catch up, move once more, and let the closing finish.
  await app.page.mouse.move(1, 1, { steps: 4 });
  for (let i = 0; i < 3; i++) {
    await sleep(60);
    await app.page.evaluate(() =>
      document.body.dispatchEvent(
        new PointerEvent('pointermove', { clientX: 2, clientY: 2, bubbles: true, pointerType: 'mouse' }),
      ),
    );
  }
  await app.advance(400);
  await locator.hover();
  await app.advance(50);
  // A tooltip that is closing may still be in the page while it fades.
  const tip = app.page.locator('[data-slot="tooltip-content"][data-state$="open"]');
  await tip.waitFor();
  return (await tip.innerText()).trim();
}

/** A translations result as rows of (field, status, market), and its facets as the native side builds them. */
function facetsOf(rows) {
  const distinct = (i) => [...new Set(rows.map((r) => r[i]))].sort();
  const [fields, statuses, markets] = [distinct(0), distinct(1), distinct(2)];
  const combos = new Map();
  for (const [f, s, m] of rows) {
    const key = `${f}|${s}|${m}`;
    const c = combos.get(key) ?? {
      field: fields.indexOf(f),
      status: statuses.indexOf(s),
      market: markets.indexOf(m),
      n: 0,
    };
    c.n++;
    combos.set(key, c);
  }
  return { fields, statuses, markets, rowCount: rows.length, combos: [...combos.values()] };
}

export default [
  {
    name: 'history and dashboard: a running job shows the status and object count of the last poll',
    async fn(t) {
      const b = seeded([bulkOp(9, { status: 'Created', count: '—', createdAt: at(5_000) })]);
      const app = await openHistory(t, b);
      const { page } = app;
      await row(page, 9).getByText('Created').waitFor();
      await app.pause();
      const ops = b.shops.get(A).ops;
      ops[0] = { ...ops[0], status: 'Running', count: '1 object' };
      await app.advance(10_000);
      await row(page, 9).getByText('Running').waitFor();
      assertEqual((await cells(page, 9)).slice(2, 4), ['Running', '1 object'], 'row after the first running poll');
      ops[0] = { ...ops[0], count: '1,200 objects' };
      await app.advance(10_000);
      await row(page, 9).getByText('1,200 objects').waitFor();
      await page.getByRole('button', { name: 'Dashboard' }).first().click();
      const recent = page.getByTestId('recent-jobs');
      await recent.getByText('Running').waitFor();
      await recent.getByText('1,200 objects').waitFor();
      ops[0] = { ...ops[0], count: '2,500 objects' };
      await app.advance(10_000);
      await recent.getByText('2,500 objects').waitFor();
    },
  },
  {
    name: 'history: an empty list shows its single row under the header',
    async fn(t) {
      const app = await openHistory(t, seeded([]));
      const { page } = app;
      await page.getByText('No transfer history found').waitFor();
      await page.getByText('Perform export or import actions to build history.').waitFor();
      assertEqual(
        (await page.locator('thead th').allInnerTexts()).map((s) => s.trim()),
        ['Type', 'Job', 'Status', 'Result', 'When', 'Duration', 'Actions'],
        'header cells',
      );
      // The buttons' column is named for a screen reader, not shown.
      const actions = page.getByRole('columnheader', { name: 'Actions', exact: true });
      assertEqual(await actions.evaluate((th) => th.firstElementChild?.className), 'sr-only', 'actions header hidden');
      const intro = await page.getByTestId('history-page').locator('p').first().innerText();
      assertEqual(intro, 'Audit trail of all import and export operations for Alpha Goods.', 'intro line');
    },
  },
  {
    name: 'history and dashboard: in place of rows, a list on its way, a failed read and an empty list each say so; a failed refresh keeps the rows under a notice',
    async fn(t) {
      const READ_FAILED = 'Could not reach alpha.myshopify.com: timed out';
      const screens = [
        ['/history', 'history-table', 'No transfer history found'],
        ['/dashboard', 'recent-jobs', 'No transfer jobs have been run yet'],
      ];
      // [case, the store's jobs, what the first read does, what the table says]
      const cases = [
        ['no jobs', [], null, (empty) => empty],
        ['read under way', [bulkOp(1)], 'hold', () => 'Loading jobs…'],
        ['read failed', [bulkOp(1)], 'fail', () => 'Couldn’t load the jobs'],
      ];
      for (const [path, table, emptyTitle] of screens) {
        for (const [what, ops, first, says] of cases) {
          const b = seeded(ops);
          const held = first === 'hold' ? b.gate('get_bulk_operations') : null;
          if (first === 'fail')
            b.override('get_bulk_operations', () => {
              throw READ_FAILED;
            });
          const app = await t.open(b, path);
          const message = app.page.getByTestId(table).getByTestId('job-list-message');
          const job = app.page.getByTestId(table).getByText('Bulk Operation #1');
          await message.getByText(says(emptyTitle), { exact: true }).waitFor();
          if (first === 'fail') await message.getByText(READ_FAILED).waitFor();
          assertEqual(await job.count(), 0, `${path}, ${what}: rows`);
          if (held) {
            held.release();
            await job.waitFor();
            assertEqual(await message.count(), 0, `${path}, ${what}: the message gone once the list is in`);
          }
          await app.close();
        }

        const b = seeded([bulkOp(1)]);
        const app = await t.open(b, path);
        const job = app.page.getByTestId(table).getByText('Bulk Operation #1');
        await job.waitFor();
        await app.pause();
        b.override('get_bulk_operations', () => {
          throw READ_FAILED;
        });
        await app.advance(60_000);
        const stale = app.page.getByTestId('job-list-stale');
        await stale.getByText(READ_FAILED, { exact: false }).waitFor();
        await job.waitFor();
        b.overrides.delete('get_bulk_operations');
        await app.advance(60_000);
        await stale.waitFor({ state: 'detached' });
        await app.close();
      }
    },
  },
  {
    name: 'history: rows show their kind, title, status, age and duration; running durations grow, finished ones stay',
    async fn(t) {
      const b = seeded([
        bulkOp(9, { status: 'Running', count: '—', createdAt: at(65_000), meta: { kind: 'products_export' } }),
        bulkOp(8, {
          status: 'Expired',
          count: '—',
          createdAt: at(3 * 3600_000),
          completedAt: at(3 * 3600_000 - 125_000),
        }),
        bulkOp(7, { status: 'Canceling', count: '—', createdAt: at(30 * 3600_000) }),
        bulkOp(6, {
          type: 'Import',
          createdAt: at(3 * 24 * 3600_000),
          completedAt: at(3 * 24 * 3600_000 - 9_000),
          resultUrl: 'https://results.test/6.jsonl',
          meta: { kind: 'products_import', label: 'Upsert products' },
        }),
        bulkOp(5, { status: 'Failed', createdAt: at(10 * 24 * 3600_000) }),
        bulkOp(4, { createdAt: 'not a time', resultUrl: 'https://results.test/4.jsonl' }),
      ]);
      b.override('inspect_bulk_result', () => ({
        totalLines: 5,
        successCount: 2,
        errorCount: 3,
        unparseableCount: 0,
        firstErrors: [],
      }));
      const app = await openHistory(t, b);
      const { page } = app;
      await row(page, 6).getByTestId('error-chip').waitFor();
      await app.pause();

      const running = await cells(page, 9);
      assertEqual(
        [running[0], running[1], running[2], running[3], running[4]],
        ['Export', 'Products export\nBulk Operation #9', 'Running', '—', '1 min ago'],
        'running row',
      );
      assert(
        (await row(page, 9).locator('[data-status="Running"] .animate-spin').count()) === 1,
        'running badge without spinner',
      );
      assertEqual(
        await row(page, 9)
          .getByRole('button')
          .evaluateAll((b) => b.map((e) => e.getAttribute('aria-label'))),
        ['Cancel bulk operation'],
        'running actions',
      );

      assertEqual((await cells(page, 8)).slice(2, 6), ['Expired', '—', '3 hours ago', '2m 05s'], 'expired row');
      assertEqual(await row(page, 8).getByRole('button').count(), 0, 'expired actions');
      assert(
        (await row(page, 8).getAttribute('class')).includes('border-l-rose-500'),
        'expired row without problem accent',
      );
      assert((await row(page, 9).getAttribute('class')).includes('border-l-sky-500'), 'export row accent');

      assertEqual((await cells(page, 7)).slice(2, 5), ['Canceling', '—', 'Yesterday'], 'unknown status row');
      assertEqual(await row(page, 7).getByRole('button').count(), 0, 'unknown status has no cancel');

      const imp = await cells(page, 6);
      assertEqual(
        [imp[0], imp[1], imp[2], imp[3], imp[4], imp[5]],
        [
          'Import',
          'Upsert products\nBulk Operation #6',
          'Completed\n3 errors',
          '10 objects\n3 failed lines of 5',
          '3 days ago',
          '9s',
        ],
        'import row',
      );
      assert(
        (await row(page, 6).getAttribute('class')).includes('border-l-rose-500'),
        'import with errors without problem accent',
      );
      // An import's result is inspected; it has no catalogue rows to download.
      assertEqual(
        await row(page, 6)
          .getByRole('button')
          .evaluateAll((b) => b.map((e) => e.getAttribute('aria-label'))),
        ['Inspect per-line errors'],
        'import actions',
      );
      assertEqual(
        await tooltipOf(app, row(page, 6).getByTestId('error-chip')),
        'Per-line userErrors from the bulk mutation — open the inspector for details',
        'chip tooltip',
      );

      const old = await cells(page, 5);
      assertEqual(old[4], new Date(T0 - 10 * 24 * 3600_000).toLocaleDateString('en-US'), 'date beyond a week');
      assertEqual(
        (await cells(page, 4)).slice(1, 6),
        ['Bulk Operation #4', 'Completed', '10 objects', 'Unknown', '—'],
        'row without a time',
      );

      const before = {
        run: seconds((await cells(page, 9))[5]),
        odd: seconds((await cells(page, 7))[5]),
        exp: (await cells(page, 8))[5],
      };
      await app.advance(3000);
      assertEqual(seconds((await cells(page, 9))[5]), before.run + 3, 'running duration after 3 s');
      assertEqual(seconds((await cells(page, 7))[5]), before.odd + 3, 'unknown status duration after 3 s');
      assertEqual((await cells(page, 8))[5], before.exp, 'expired duration frozen');
    },
  },
  {
    name: 'history: cancel sends the operation id, refreshes the list and notifies; a refusal notifies "Cancel failed"',
    async fn(t) {
      const b = seeded([
        bulkOp(123, { status: 'Running', count: '—' }),
        bulkOp(122, { status: 'Created', count: '—' }),
      ]);
      const shop = b.shops.get(A);
      const gate = b.gate('cancel_bulk_operation');
      b.override('cancel_bulk_operation', (args) => {
        if (args.opId === gid(122)) throw 'Cancel rejected: operation already finished';
        const op = shop.ops.find((o) => o.id === args.opId);
        op.status = 'Cancelled';
        return op;
      });
      const app = await openHistory(t, b);
      const { page } = app;
      const cancel = (n) => row(page, n).getByRole('button', { name: 'Cancel bulk operation' });
      await cancel(123).click();
      await gate.arrived;
      assert(await cancel(123).isDisabled(), 'cancel button usable while its request runs');
      const fetches = b.callsOf('get_bulk_operations').length;
      gate.release();
      await waitFor(() => b.notifications.some((n) => n.title === 'Cancel requested'), 'cancel notice');
      assertEqual(
        b.callsOf('cancel_bulk_operation')[0].args,
        { domain: A, token: `tok-${A}`, opId: gid(123) },
        'cancel args',
      );
      assert(b.callsOf('get_bulk_operations').length > fetches, 'no list refresh after the cancel');
      assertEqual(
        b.notifications.find((n) => n.title === 'Cancel requested').body,
        'Bulk op #123',
        'cancel notice body',
      );
      await row(page, 123).locator('[data-status="Cancelled"]').waitFor();
      assertEqual(await cancel(123).count(), 0, 'cancel button after Cancelled');

      await cancel(122).click();
      await waitFor(() => b.notifications.some((n) => n.title === 'Cancel failed'), 'failure notice');
      assertEqual(
        b.notifications.find((n) => n.title === 'Cancel failed').body,
        'Cancel rejected: operation already finished',
        'failure body',
      );
      await waitFor(async () => !(await cancel(122).isDisabled()), 'cancel usable again');
    },
  },
  {
    name: 'history: download asks for a path named after the job, sends it with the store, and does nothing when dismissed',
    async fn(t) {
      const b = seeded([bulkOp(4, { resultUrl: 'https://results.test/4.jsonl' })]);
      let answer = '/home/me/out.csv';
      b.override('plugin:dialog|save', () => answer);
      const downloads = [];
      b.override('download_bulk_csv', (args) => {
        downloads.push(args);
        if (downloads.length === 2) throw 'HTTP 403 fetching result file';
        return 12;
      });
      const app = await openHistory(t, b);
      const { page } = app;
      const button = row(page, 4).getByRole('button', { name: 'Download as CSV' });
      await app.pause();
      assertEqual(await tooltipOf(app, button), 'Download as CSV', 'tooltip before any download');

      const gate = b.gate('download_bulk_csv');
      await button.click();
      await gate.arrived;
      assert(await button.isDisabled(), 'download button usable while pending');
      gate.release();
      await waitFor(async () => !(await button.isDisabled()), 'download settled');
      assertEqual(
        b.callsOf('plugin:dialog|save')[0].args,
        { options: { defaultPath: 'Bulk Operation #4.csv', filters: [{ name: 'CSV', extensions: ['csv'] }] } },
        'save dialog',
      );
      assertEqual(
        downloads[0],
        {
          url: 'https://results.test/4.jsonl',
          destPath: '/home/me/out.csv',
          opId: gid(4),
          domain: A,
          token: `tok-${A}`,
          storeId: A,
        },
        'download args',
      );

      // A failure is the button's tooltip, and only the command's own notice is raised.
      await button.click();
      await waitFor(async () => (await button.getAttribute('data-failed')) === 'true', 'failure recorded');
      assertEqual(await tooltipOf(app, button), 'HTTP 403 fetching result file', 'tooltip after a failure');
      assert(
        app.consoleLines.some((l) => l.startsWith('[useBulkDownload] failed: HTTP 403')),
        'failure not logged',
      );

      // The next click clears it at once, also when the dialog is dismissed.
      answer = null;
      await button.click();
      await waitFor(
        async () => (await button.getAttribute('data-failed')) === 'false' && !(await button.isDisabled()),
        'cleared',
      );
      assertEqual(downloads.length, 2, 'a dismissed dialog sent a download');
      assertEqual(await tooltipOf(app, button), 'Download as CSV', 'tooltip after dismissing');
      assertEqual(b.notifications, [], 'notifications from the screen');
    },
  },
  {
    name: 'inspector: tiles, at most 25 lines with the count line, targets, a held summary, re-inspect, and a failure',
    async fn(t) {
      const b = seeded([
        bulkOp(6, { type: 'Import', resultUrl: 'https://results.test/6.jsonl' }),
        bulkOp(5, { type: 'Import', resultUrl: 'https://results.test/5.jsonl' }),
        bulkOp(3, { type: 'Import', resultUrl: 'https://results.test/3.jsonl' }),
      ]);
      const firstErrors = Array.from({ length: 25 }, (_, i) => ({
        line: i + 2,
        targetId: i === 0 ? '' : `gid://shopify/Product/${i}`,
        message: i === 1 ? "<b>Title</b> can't be blank · Handle taken" : `error ${i}`,
      }));
      let fail = true;
      b.override('inspect_bulk_result', ({ url }) => {
        if (url.endsWith('/6.jsonl'))
          return { totalLines: 40, successCount: 10, errorCount: 30, unparseableCount: 0, firstErrors };
        if (url.endsWith('/5.jsonl'))
          return { totalLines: 4, successCount: 3, errorCount: 0, unparseableCount: 1, firstErrors: [] };
        if (fail) throw 'result URL returned HTTP 404';
        return { totalLines: 2, successCount: 2, errorCount: 0, unparseableCount: 0, firstErrors: [] };
      });
      const app = await openHistory(t, b);
      const { page } = app;
      await waitFor(() => b.callsOf('inspect_bulk_result').length === 3, 'background inspections');
      const inspects = () => b.callsOf('inspect_bulk_result').length;
      const dialog = page.getByTestId('import-inspector');

      let n = inspects();
      await row(page, 6).getByRole('button', { name: 'Inspect per-line errors' }).click();
      await dialog.getByText('Inspect import result').waitFor();
      await dialog.getByTestId('inspector-errors').waitFor();
      assertEqual(inspects(), n + 1, 'inspections at the first opening');
      assertEqual(
        b.callsOf('inspect_bulk_result').at(-1).args,
        { url: 'https://results.test/6.jsonl' },
        'inspect args',
      );
      assertEqual(
        await dialog.locator('[data-testid^="tile-"]').allInnerTexts(),
        ['40\nTOTAL LINES', '10\nSUCCESS', '30\nERRORS'],
        'tiles',
      );
      assertEqual(await dialog.locator('tbody tr').count(), 25, 'table rows');
      const first = await dialog.locator('tbody tr').nth(0).locator('td').allInnerTexts();
      assertEqual(first, ['2', '—', 'error 0'], 'row without a target');
      assertEqual(
        await dialog.locator('tbody tr').nth(1).locator('td').allInnerTexts(),
        ['3', 'Product/1', "<b>Title</b> can't be blank · Handle taken"],
        'store text shown as text',
      );
      assertEqual(await dialog.locator('tbody b').count(), 0, 'store text rendered as markup');
      await dialog.getByText('showing first 25 of 30 errors').waitFor();
      assertEqual(await dialog.getByTestId('applied-cleanly').count(), 0, 'clean line beside errors');
      await dialog.getByText('Bulk Operation #6').waitFor();

      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });
      await row(page, 6).getByRole('button', { name: 'Inspect per-line errors' }).click();
      await dialog.getByTestId('inspector-errors').waitFor();
      assertEqual(inspects(), n + 1, 'a held summary was fetched again');
      await dialog.getByRole('button', { name: 'Re-inspect' }).click();
      await waitFor(() => inspects() === n + 2, 're-inspection');
      await dialog.getByTestId('inspector-errors').waitFor();
      await dialog.getByRole('button', { name: 'Close', exact: true }).first().click();
      await dialog.waitFor({ state: 'detached' });

      // Lines of unknown outcome are not reported as applied.
      await row(page, 5).getByRole('button', { name: 'Inspect per-line errors' }).click();
      await dialog.getByText("1 unparseable line — Shopify emitted JSON we couldn't decode.").waitFor();
      assertEqual(await dialog.getByTestId('applied-cleanly').count(), 0, 'clean line beside unparseable lines');
      assertEqual(await dialog.locator('table').count(), 0, 'table without errors');
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });

      n = inspects();
      await row(page, 3).getByRole('button', { name: 'Inspect per-line errors' }).click();
      await dialog.getByRole('alert').getByText('result URL returned HTTP 404').waitFor();
      assertEqual(await dialog.getByRole('button', { name: 'Re-inspect' }).count(), 0, 'Re-inspect after a failure');
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });
      fail = false;
      await row(page, 3).getByRole('button', { name: 'Inspect per-line errors' }).click();
      await dialog.getByTestId('applied-cleanly').getByText('Every line applied cleanly.').waitFor();
      assertEqual(inspects(), n + 2, 'inspections after a failed one');
    },
  },
  {
    name: 'translation dialog: chips narrow the rows, the count equals a filter over the rows, and the download sends the choice',
    async fn(t) {
      const rows = [];
      const fields = ['title', 'body_html', 'handle', 'meta_description'];
      const statuses = ['missing', 'outdated', 'up_to_date', 'n/a'];
      const markets = ['(all markets)', 'Europe'];
      for (let i = 0; i < 12345; i++) rows.push([fields[i % 4], statuses[(i >> 2) % 4], markets[(i >> 4) % 2]]);
      const facets = facetsOf(rows);
      const meta = {
        kind: 'translations_export',
        resourceType: 'PRODUCT',
        targetLocale: 'fr',
        market: { id: 'gid://shopify/Market/1', name: 'Europe' },
      };
      const b = seeded([bulkOp(5, { resultUrl: 'https://results.test/5.jsonl', meta })]);
      b.override('prepare_translations_download', () => facets);
      let save = '/home/me/fr.csv';
      b.override('plugin:dialog|save', () => save);
      let writeFails = true;
      b.override('write_translations_csv_filtered', () => {
        if (writeFails) throw 'disk full';
        return 3;
      });
      const app = await openHistory(t, b);
      const { page } = app;
      await row(page, 5).getByText('Translations export · PRODUCT · fr · Europe').waitFor();
      const dialog = page.getByTestId('translation-download');
      await row(page, 5).getByRole('button', { name: 'Download as CSV' }).click();
      await dialog.getByText('Filter translation export').waitFor();
      await dialog.getByTestId('match-line').waitFor();
      assertEqual(
        b.callsOf('prepare_translations_download')[0].args,
        {
          url: 'https://results.test/5.jsonl',
          opId: gid(5),
          domain: A,
          token: `tok-${A}`,
          resourceType: 'PRODUCT',
          targetLocale: 'fr',
          marketName: 'Europe',
        },
        'prepare args',
      );
      assertEqual(b.callsOf('plugin:dialog|save').length, 0, 'save dialog of the CSV download');
      await dialog
        .getByText('Leave a group empty to allow all of its values. Only matching rows are written.')
        .waitFor();
      assertEqual(await dialog.getByTestId('match-line').innerText(), '12,345 of 12,345 rows match', 'unfiltered');
      await dialog.getByRole('button', { name: 'Download 12,345 rows' }).waitFor();

      const chip = (group, text) =>
        dialog.getByTestId(`facet-${group}`).getByRole('button', { name: text, exact: true });
      const brute = (f, s, m) =>
        rows.filter(
          ([a, b2, c]) => (!f.length || f.includes(a)) && (!s.length || s.includes(b2)) && (!m.length || m.includes(c)),
        ).length;
      const choice = { field: [], status: [], market: [] };
      const steps = [
        ['field', 'title'],
        ['status', 'missing'],
        ['field', 'handle'],
        ['market', 'Europe'],
        ['status', 'n/a'],
        ['field', 'title'],
      ];
      for (const [group, value] of steps) {
        await chip(group, value).click();
        const list = choice[group];
        if (list.includes(value)) list.splice(list.indexOf(value), 1);
        else list.push(value);
        const expected = brute(choice.field, choice.status, choice.market);
        assertEqual(
          await dialog.getByTestId('match-line').innerText(),
          `${expected.toLocaleString('en-US')} of 12,345 rows match`,
          `after ${group}=${value}`,
        );
      }
      assertEqual(
        await dialog
          .getByTestId('facet-field')
          .innerText()
          .then((s) => s.split('\n')[1]),
        '1 selected',
        'field header',
      );

      // A failed write: its text in the dialog and as a notification; the choice stays.
      await dialog.getByRole('button', { name: /^Download .* rows$/ }).click();
      await dialog.getByRole('alert').getByText('disk full').waitFor();
      await waitFor(
        () => b.notifications.some((n) => n.title === 'Download failed' && n.body === 'disk full'),
        'failure notice',
      );
      assertEqual(
        b.callsOf('plugin:dialog|save')[0].args,
        { options: { defaultPath: 'translations-PRODUCT-fr.csv', filters: [{ name: 'CSV', extensions: ['csv'] }] } },
        'save dialog',
      );
      assertEqual(
        b.callsOf('write_translations_csv_filtered')[0].args,
        {
          opId: gid(5),
          destPath: '/home/me/fr.csv',
          domain: A,
          token: `tok-${A}`,
          resourceType: 'PRODUCT',
          targetLocale: 'fr',
          marketName: 'Europe',
          filter: { fields: ['handle'], statuses: ['missing', 'n/a'], markets: ['Europe'] },
        },
        'write args',
      );

      // Dismissing the save dialog changes nothing; a successful write closes the dialog.
      save = null;
      await dialog.getByRole('button', { name: /^Download .* rows$/ }).click();
      await waitFor(() => b.callsOf('plugin:dialog|save').length === 2, 'second save dialog');
      await sleep(100);
      assertEqual(b.callsOf('write_translations_csv_filtered').length, 1, 'write after dismissing');
      save = '/home/me/fr.csv';
      writeFails = false;
      await dialog.getByRole('button', { name: /^Download .* rows$/ }).click();
      await dialog.waitFor({ state: 'detached' });
      assertEqual(b.callsOf('write_translations_csv_filtered').length, 2, 'writes');

      // Excluding every row disables the download; an export without rows still writes its header.
      await row(page, 5).getByRole('button', { name: 'Download as CSV' }).click();
      await dialog.getByTestId('match-line').waitFor();
      assertEqual(
        await dialog
          .getByTestId('facet-field')
          .innerText()
          .then((s) => s.split('\n')[1]),
        'all',
        'a fresh dialog',
      );
      b.override('prepare_translations_download', () => facetsOf([]));
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });
      await row(page, 5).getByRole('button', { name: 'Download as CSV' }).click();
      await dialog.getByText('This export has no translatable rows. Downloading writes a header-only CSV.').waitFor();
      assertEqual(await dialog.getByTestId('match-line').innerText(), '0 of 0 rows match', 'empty export');
      assertEqual(await dialog.locator('[data-testid^="facet-"]').count(), 0, 'chip groups of an empty export');
      assert(
        !(await dialog.getByRole('button', { name: 'Download 0 rows' }).isDisabled()),
        'header-only download disabled',
      );
    },
  },
  {
    name: 'translation dialog: a late answer of a closed dialog changes nothing, and a failed read leaves the download disabled',
    async fn(t) {
      const meta = { kind: 'translations_export', resourceType: 'COLLECTION', targetLocale: 'de' };
      const b = seeded([bulkOp(5, { resultUrl: 'https://results.test/5.jsonl', meta })]);
      const late = b.gate('prepare_translations_download');
      b.override('prepare_translations_download', () => {
        throw 'HTTP 410 fetching translations bulk URL';
      });
      const app = await openHistory(t, b);
      const { page } = app;
      const dialog = page.getByTestId('translation-download');
      await row(page, 5).getByRole('button', { name: 'Download as CSV' }).click();
      await dialog.getByText('Reading export…').waitFor();
      await late.arrived;
      assertEqual(b.callsOf('prepare_translations_download')[0].args.marketName, null, 'market without a market');
      await dialog.getByRole('button', { name: 'Cancel' }).click();
      await dialog.waitFor({ state: 'detached' });
      late.release({ ok: true, value: facetsOf([['title', 'missing', '(all markets)']]) });
      await sleep(150);
      assertEqual(await dialog.count(), 0, 'a late answer reopened the dialog');

      await row(page, 5).getByRole('button', { name: 'Download as CSV' }).click();
      await dialog.getByRole('alert').getByText('HTTP 410 fetching translations bulk URL').waitFor();
      assert(
        await dialog.getByRole('button', { name: 'Download 0 rows' }).isDisabled(),
        'download usable without facets',
      );
    },
  },
  // At 560 px the table is wider than the window and scrolls sideways beneath the buttons.
  ...[560, 700, 1024].map((width) => ({
    name: `history at ${width} px: each job's buttons stay in view at the table's right edge, over the columns that scroll beneath them`,
    async fn(t) {
      const translations = { kind: 'translations_export', resourceType: 'PRODUCT', targetLocale: 'fr', market: null };
      const b = seeded([
        bulkOp(6, {
          type: 'Import',
          status: 'Failed',
          createdAt: at(120_000),
          resultUrl: 'https://results.test/6.jsonl',
        }),
        bulkOp(5, { status: 'Running', createdAt: at(120_000), count: '1,234,567 objects' }),
        bulkOp(4, { createdAt: at(120_000), resultUrl: 'https://results.test/4.jsonl', meta: translations }),
      ]);
      b.override('inspect_bulk_result', () => ({
        totalLines: 3,
        successCount: 1,
        errorCount: 2,
        unparseableCount: 0,
        firstErrors: [],
      }));
      const app = await openHistory(t, b);
      const { page } = app;
      await page.setViewportSize({ width, height: 768 });
      await row(page, 6).getByText('2 errors').waitFor();
      // Each button is what the pointer meets at its middle, inside the table's visible part.
      const reachable = async (button) =>
        button.evaluate((el) => {
          const box = el.closest('.overflow-x-auto').getBoundingClientRect();
          const r = el.getBoundingClientRect();
          const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
          return r.left >= box.left && r.right <= box.right && el.contains(hit);
        });
      const buttons = [
        row(page, 6).getByRole('button', { name: 'Inspect per-line errors' }),
        row(page, 5).getByRole('button', { name: 'Cancel bulk operation' }),
        row(page, 4).getByRole('button', { name: 'Download as CSV' }),
      ];
      for (const button of buttons)
        assert(await reachable(button), `${await button.getAttribute('aria-label')} in view`);
      await buttons[2].click();
      await page.getByTestId('translation-download').waitFor();
    },
  })),
  ...[700, 1024].map((width) => ({
    name: `history at ${width} px: long job names are cut short, whole on hover and to a screen reader; a long duration and a large count stay whole; the table does not scroll sideways`,
    async fn(t) {
      const label = 'Spring catalogue refresh with every variant price and the new storefront metafields';
      const name = 'gid://shopify/BulkOperation/123456789012345678901234567890';
      const b = seeded([
        bulkOp(6, {
          type: 'Import',
          status: 'Failed',
          name,
          createdAt: at(500 * 3600_000),
          completedAt: at(1_000),
          resultUrl: 'https://results.test/6.jsonl',
          meta: { kind: 'products_import', label },
        }),
        bulkOp(5, { status: 'Running', count: '1,234,567 objects', createdAt: at(400 * 3600_000), name }),
      ]);
      const app = await openHistory(t, b);
      const { page } = app;
      await page.setViewportSize({ width, height: 768 });
      await row(page, 5).getByText('Running').waitFor();
      await app.pause();
      const table = page.getByTestId('history-table');
      const widths = await table.evaluate((el) => {
        const box = el.closest('.overflow-x-auto');
        return { scroll: box.scrollWidth, client: box.clientWidth };
      });
      assert(widths.scroll <= widths.client, `the table scrolls sideways: ${JSON.stringify(widths)}`);
      assertEqual((await cells(page, 6))[5], '499h 59m 59s', 'the long duration whole');
      assertEqual((await cells(page, 5))[3], '1,234,567 objects', 'the large count whole');
      // Each cut text carries its whole self as hover text, and the cell reads it whole.
      for (const [n, text] of [
        [6, label],
        [6, name],
        [5, name],
      ]) {
        const span = row(page, n).getByText(text, { exact: true });
        const shown = await span.evaluate((el) => ({ cut: el.scrollWidth > el.clientWidth, title: el.title }));
        assertEqual(shown, { cut: true, title: text }, `${text} in row ${n}`);
        assertEqual(await row(page, n).getByRole('cell', { name: text }).count(), 1, `${text} read in row ${n}`);
      }
    },
  })),
];
