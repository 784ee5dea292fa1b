// Browser tests of the dashboard: the store's figures, the four newest jobs, and what each job
// kind's button opens.
import { bulkOp, FakeBackend } from './backend.mjs';
import { assert, assertEqual, waitFor } from './lib.mjs';

const A = 'alpha.myshopify.com';

function backend({ ops = [], details = {} } = {}) {
  const b = new FakeBackend();
  b.addShop(A, { ops, details });
  b.setFile({ ...b.file, currentStoreId: A });
  return b;
}

async function openDashboard(t, b) {
  const app = await t.open(b, '/dashboard');
  await app.page.getByRole('heading', { name: 'Dashboard' }).waitFor();
  return app;
}

const rows = (page) => page.getByTestId('job-row');

export default [
  {
    name: 'dashboard: no jobs shows the empty row; the header and the four figures come from the store',
    async fn(t) {
      const b = backend({
        details: { name: 'Harbour Surf', description: 'Boards & <b>wax</b>', variants: '', plan: 'Advanced' },
      });
      const app = await openDashboard(t, b);
      const { page } = app;
      await page.getByText('No transfer jobs have been run yet').waitFor();
      await page.getByText('Run an export or import to see history here.').waitFor();
      await page.getByText('Overview of your catalog and recent transfer jobs for Harbour Surf.').waitFor();
      // Store text is text: the markup is shown, not applied.
      await page.getByText('“Boards & <b>wax</b>”').waitFor();
      const cards = await page.getByTestId('stat-card').allInnerTexts();
      assertEqual(
        cards.map((c) => c.split('\n').filter(Boolean)),
        [
          ['Products', '1,204', 'Total active items'],
          ['Variants', '—', 'Total variant count'],
          ['Plan', 'Advanced', 'Shopify subscription tier'],
          ['Currency', 'EUR', 'Store currency code'],
        ],
        'stat cards',
      );
      // Every column of the recent jobs has a name, the buttons' one for a screen reader only.
      assertEqual(
        await page
          .getByTestId('recent-jobs')
          .getByRole('columnheader')
          .evaluateAll((ths) => ths.map((th) => th.textContent)),
        ['Type', 'Job', 'Status', 'Result', 'When', 'Actions'],
        'column headers',
      );
      await page.getByRole('button', { name: 'New export' }).click();
      await page.waitForURL('**/export');
    },
  },
  {
    name: 'dashboard: seven jobs list the four newest; a store without a description has no quoted line; View all opens History',
    async fn(t) {
      const ops = [1, 2, 3, 4, 5, 6, 7].map((n) => bulkOp(n, { count: `${n}0 objects` }));
      const b = backend({ ops });
      const app = await openDashboard(t, b);
      const { page } = app;
      await waitFor(async () => (await rows(page).count()) === 4, 'four rows');
      const names = await page.locator('[data-testid=job-row] td:nth-child(2)').allTextContents();
      assertEqual(
        names,
        ['Bulk Operation #7', 'Bulk Operation #6', 'Bulk Operation #5', 'Bulk Operation #4'],
        'newest first',
      );
      assertEqual(await page.getByText(/^“/).count(), 0, 'no description line');
      await page.getByRole('button', { name: 'View all' }).click();
      await page.waitForURL('**/history');
    },
  },
  {
    name: 'dashboard: each job kind has its button: save dialog, filter dialog, result inspector, or none',
    async fn(t) {
      const ops = [
        bulkOp(4, { resultUrl: 'https://storage.test/p.jsonl', meta: { kind: 'products_export' } }),
        bulkOp(3, {
          resultUrl: 'https://storage.test/t.jsonl',
          meta: { kind: 'translations_export', resourceType: 'PRODUCT', targetLocale: 'fr' },
        }),
        bulkOp(2, { type: 'Import', resultUrl: 'https://storage.test/i.jsonl', meta: { kind: 'translations_import' } }),
        bulkOp(1, { status: 'Running', resultUrl: null }),
      ];
      const b = backend({ ops });
      b.override('plugin:dialog|save', (args) => `/tmp/chosen-${args.options.defaultPath}`);
      b.override('download_bulk_csv', () => 3);
      b.override('prepare_translations_download', () => ({
        fields: ['title', 'body_html'],
        statuses: ['outdated'],
        markets: [''],
        rowCount: 5,
        combos: [
          { field: 0, status: 0, market: 0, n: 3 },
          { field: 1, status: 0, market: 0, n: 2 },
        ],
      }));
      b.override('write_translations_csv_filtered', () => 2);
      const app = await openDashboard(t, b);
      const { page } = app;
      await waitFor(async () => (await rows(page).count()) === 4, 'four rows');
      const row = (n) => rows(page).filter({ hasText: `Bulk Operation #${n}` });

      // A products export goes to the save dialog with its name as the file name.
      await row(4).getByRole('button', { name: 'Download as CSV' }).click();
      await waitFor(() => b.callsOf('download_bulk_csv').length === 1, 'download');
      assertEqual(
        b.callsOf('plugin:dialog|save')[0].args.options,
        { defaultPath: 'Bulk Operation #4.csv', filters: [{ name: 'CSV', extensions: ['csv'] }] },
        'save dialog',
      );
      const dl = b.callsOf('download_bulk_csv')[0].args;
      assertEqual(
        [dl.url, dl.destPath, dl.opId],
        ['https://storage.test/p.jsonl', '/tmp/chosen-Bulk Operation #4.csv', 'gid://shopify/BulkOperation/4'],
        'download arguments',
      );

      // A translations export opens the filter dialog instead, and downloads what it filters.
      await row(3).getByRole('button', { name: 'Download as CSV' }).click();
      await page.getByText('Filter translation export').waitFor();
      assertEqual(b.callsOf('plugin:dialog|save').length, 1, 'no save dialog before filtering');
      await page.getByRole('button', { name: 'body_html' }).click();
      await page.getByRole('button', { name: 'Download 2 rows' }).click();
      await waitFor(() => b.callsOf('write_translations_csv_filtered').length === 1, 'filtered download');
      const w = b.callsOf('write_translations_csv_filtered')[0].args;
      assertEqual(
        [w.destPath, w.filter],
        ['/tmp/chosen-translations-PRODUCT-fr.csv', { fields: ['body_html'], statuses: [], markets: [] }],
        'filtered write',
      );
      assertEqual(b.callsOf('download_bulk_csv').length, 1, 'no plain download for a translations export');

      // An import opens the result inspector.
      await waitFor(
        async () => (await page.getByText('Filter translation export').count()) === 0,
        'filter dialog closed',
      );
      // (the job list's own error count may have read the result already)
      const inspectedBefore = b.callsOf('inspect_bulk_result').length;
      await row(2).getByRole('button', { name: 'Inspect per-line errors' }).click();
      await page.getByTestId('import-inspector').getByText('Bulk Operation #2').waitFor();
      await waitFor(() => b.callsOf('inspect_bulk_result').length > inspectedBefore, 'inspected');
      assertEqual(
        b.callsOf('inspect_bulk_result').at(-1).args,
        { url: 'https://storage.test/i.jsonl' },
        'inspect arguments',
      );
      assertEqual(
        await row(2).getByRole('button', { name: 'Download as CSV' }).count(),
        0,
        'no CSV download for an import',
      );
      await page.keyboard.press('Escape');

      // A running job has no result file and so no button.
      assertEqual(await row(1).getByRole('button').count(), 0, 'no button without a result');
      assert((await row(1).textContent()).includes('Running'), 'running status shown');
    },
  },
  {
    name: 'dashboard: a failed download leaves its text as the button tooltip',
    async fn(t) {
      const b = backend({ ops: [bulkOp(4, { resultUrl: 'https://storage.test/p.jsonl' })] });
      b.override('plugin:dialog|save', () => '/tmp/x.csv');
      b.override('download_bulk_csv', () => {
        throw 'Download failed: HTTP 403';
      });
      const app = await openDashboard(t, b);
      const { page } = app;
      const button = page.getByRole('button', { name: 'Download as CSV' });
      await button.click();
      await waitFor(() => b.callsOf('download_bulk_csv').length === 1, 'download tried');
      await waitFor(async () => await button.isEnabled(), 'button enabled again');
      // A tooltip stays shut after a click until the pointer has left.
      await page.mouse.move(0, 0);
      await button.hover();
      await page.locator('[data-slot=tooltip-content]').getByText('Download failed: HTTP 403').waitFor();
    },
  },
  ...[700, 1024].map((width) => ({
    name: `dashboard at ${width} px: a long plan name and large figures show whole on the cards, and the status bar keeps its scopes button in view`,
    async fn(t) {
      const details = {
        name: 'Harbour Surf Company of the Northern Atlantic Coast',
        plan: 'Shopify Plus Partner Sandbox',
        products: '1,234,567',
        variants: '12,345,678',
      };
      const app = await openDashboard(t, backend({ details }));
      const { page } = app;
      await page.setViewportSize({ width, height: 768 });
      const cards = page.getByTestId('stat-card');
      await waitFor(async () => (await cards.count()) === 4, 'four cards');
      // Each value as drawn: nothing cut off at the card's edge, no ellipsis in its place.
      const values = await cards.evaluateAll((els) =>
        els.map((card) => {
          const value = card.querySelector('.text-2xl');
          return { text: value.innerText, clipped: value.scrollWidth > value.clientWidth };
        }),
      );
      assertEqual(
        values,
        ['1,234,567', '12,345,678', 'Shopify Plus Partner Sandbox', 'EUR'].map((text) => ({ text, clipped: false })),
        'card values',
      );

      const bar = page.getByTestId('status-bar');
      const scopes = bar.getByRole('button', { name: /^Scopes: / });
      await scopes.waitFor();
      // The button is what the pointer meets at its middle: not cut off by the figures before it.
      const reachable = await scopes.evaluate((button) => {
        const r = button.getBoundingClientRect();
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        return (
          r.width > 0 && r.right <= button.parentElement.getBoundingClientRect().right + 0.5 && button.contains(hit)
        );
      });
      assert(reachable, 'the scopes button whole and under the pointer');
      // Whatever the bar has no room for is named in full on hover.
      assertEqual(
        await bar.getByTestId('store-facts').getAttribute('title'),
        '1,234,567 products · 12,345,678 variants · EUR · Plan: Shopify Plus Partner Sandbox',
        'the figures in full',
      );
      await scopes.click();
      await page.getByText('Token scopes').waitFor();
    },
  })),
  ...[700, 1024].map((width) => ({
    name: `dashboard at ${width} px: a long job name is cut short in the recent jobs, whole on hover, and the table does not scroll sideways`,
    async fn(t) {
      const name = 'gid://shopify/BulkOperation/123456789012345678901234567890';
      const app = await openDashboard(
        t,
        backend({ ops: [bulkOp(2, { name, count: '1,234,567 objects', resultUrl: 'https://results.test/2.jsonl' })] }),
      );
      const { page } = app;
      await page.setViewportSize({ width, height: 768 });
      const cell = rows(page).getByText(name, { exact: true });
      await cell.waitFor();
      const fit = await page.getByTestId('recent-jobs').evaluate((table) => {
        const box = table.parentElement;
        return { scroll: box.scrollWidth, client: box.clientWidth };
      });
      assert(fit.scroll <= fit.client, `the table scrolls sideways: ${JSON.stringify(fit)}`);
      const shown = await cell.evaluate((el) => ({ cut: el.scrollWidth > el.clientWidth, title: el.title }));
      assertEqual(shown, { cut: true, title: name }, 'the job name');
      assertEqual(await rows(page).getByRole('cell', { name }).count(), 1, 'the name read whole');
      await rows(page).getByText('1,234,567 objects', { exact: true }).waitFor();
    },
  })),
];
