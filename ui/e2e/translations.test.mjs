// Browser tests of the translations screen: the locale choice, the export's arguments and
// outcomes, and the import's plan, its check against the chosen locale and type, and its start.
import { bulkOp, FakeBackend } from './backend.mjs';
import { assert, assertEqual, sleep, waitFor } from './lib.mjs';
import { translationPlan } from './importFixtures.mjs';

const A = 'alpha.myshopify.com';
const B = 'bravo.myshopify.com';
const EUROPE = { id: 'gid://shopify/Market/7', name: 'Europe' };

const LOCALES = [
  { locale: 'en', name: 'English', primary: true, published: true },
  { locale: 'fr', name: 'French', primary: false, published: true },
  { locale: 'de', name: 'German', primary: false, published: false },
];

/** A backend with the given stores connected, the first open, each with its locales and markets. */
function backend({ locales = { [A]: LOCALES }, markets = { [A]: [EUROPE] }, stores = [A] } = {}) {
  const b = new FakeBackend();
  for (const d of stores) b.addShop(d);
  b.setFile({ ...b.file, currentStoreId: stores[0] });
  b.override('list_shop_locales', (args) => b.shopFor(args) && (locales[args.domain] ?? []));
  b.override('list_markets', (args) => b.shopFor(args) && (markets[args.domain] ?? []));
  b.override('start_translations_bulk_export', (args) => {
    const op = bulkOp(b.nextOp++, { status: 'Created', count: '—' });
    b.shopFor(args).ops.unshift(op);
    return op;
  });
  return b;
}

const headers = [
  'Type',
  'Identification',
  'Field',
  'Locale',
  'Market',
  'Status',
  'Default content',
  'Translated content',
];
const csv = (rows) => [headers, ...rows].map((r) => r.join(',')).join('\n') + '\n';
const row = (locale, id = '1', type = 'PRODUCT') => [type, id, 'title', locale, '', 'outdated', 'Hat', `Hat ${locale}`];

async function openScreen(t, b) {
  const app = await t.open(b, '/translations');
  await app.page.getByRole('heading', { name: 'Translations' }).waitFor();
  return app;
}

async function pick(page, select, option) {
  await page.getByRole('combobox', { name: select }).click();
  await page.getByRole('option', { name: option }).click();
}

async function chooseFile(page, name, text) {
  await page.getByTestId('translations-file').setInputFiles({ name, mimeType: 'text/csv', buffer: Buffer.from(text) });
}

const target = (page) => page.getByRole('combobox', { name: 'Target locale' });
/** The text of the notes a control names as its description. */
const describedBy = (control) =>
  control.evaluate((el) =>
    (el.getAttribute('aria-describedby') ?? '')
      .split(' ')
      .map((id) => document.getElementById(id)?.innerText ?? `(no element ${id})`)
      .join(' '),
  );
const exportButton = (page) => page.getByRole('button', { name: 'Export to CSV' });
const importButton = (page) => page.getByRole('button', { name: 'Import from CSV' });

export default [
  {
    name: 'translations: en, fr and de start on fr with en as source; a draft is marked; only a primary locale disables both actions, a failed read of the locales claims nothing of them',
    async fn(t) {
      const b = backend({
        locales: { [A]: LOCALES, [B]: [{ locale: 'nl', name: 'Dutch', primary: true, published: true }] },
        stores: [A, B],
      });
      const app = await openScreen(t, b);
      const { page } = app;
      await waitFor(async () => (await target(page).textContent()).includes('French (fr)'), 'fr preselected');
      await page.getByText('Source locale: en.').waitFor();
      await target(page).click();
      const options = await page.getByRole('option').allTextContents();
      assertEqual(options, ['French (fr)', 'German (de)· draft'], 'target choices');
      await page.keyboard.press('Escape');
      assert(await exportButton(page).isEnabled(), 'export enabled with a target');

      // Only the primary locale: nothing to translate into.
      b.setFile({ ...b.file, currentStoreId: B });
      const other = await openScreen(t, b);
      await other.page.getByTestId('primary-only').waitFor();
      const notice = await other.page.getByTestId('primary-only').textContent();
      assert(notice.includes('This shop only has the primary locale (nl) configured.'), notice);
      assert(notice.includes('Export and import stay off until a target locale exists.'), notice);
      assert(await target(other.page).isDisabled(), 'target select disabled');
      assert(await exportButton(other.page).isDisabled(), 'export disabled');
      assert(await importButton(other.page).isDisabled(), 'import disabled');
      for (const button of [exportButton(other.page), importButton(other.page)])
        assertEqual(
          await describedBy(button),
          await other.page.getByTestId('primary-only').innerText(),
          `why ${await button.textContent()} is off`,
        );
      await other.page.getByText('Pick a locale').waitFor();

      // A read that failed says why and does not claim the shop has only its primary locale.
      b.override('list_shop_locales', () => {
        throw 'HTTP 503 Service Unavailable';
      });
      const failed = await openScreen(t, b);
      const error = failed.page.getByTestId('locales-error');
      await error.getByText('Couldn’t load the store’s locales').waitFor();
      await error.getByText('HTTP 503 Service Unavailable').waitFor();
      assertEqual(await failed.page.getByTestId('primary-only').count(), 0, 'primary-only notice after a failed read');
      assert(await exportButton(failed.page).isDisabled(), 'export disabled without locales');
      assert(await importButton(failed.page).isDisabled(), 'import disabled without locales');
    },
  },
  {
    name: 'translations: an export sends the chosen market with its name, or nulls for all markets; it notifies and opens History',
    async fn(t) {
      const b = backend();
      const app = await openScreen(t, b);
      const { page } = app;
      await waitFor(async () => (await target(page).textContent()).includes('French'), 'fr preselected');
      await exportButton(page).click();
      await page.waitForURL('**/history');
      const [first] = b.callsOf('start_translations_bulk_export');
      assertEqual(
        first.args,
        { domain: A, token: `tok-${A}`, resourceType: 'PRODUCT', targetLocale: 'fr', marketId: null, marketName: null },
        'all markets',
      );
      await waitFor(
        () => b.notifications.some((n) => n.title === 'Translations export queued' && n.body === 'Bulk Operation #100'),
        'queued notification',
      );
      assert(b.callsOf('get_bulk_operations').length >= 2, 'job list re-read after the start');

      await app.goto('/translations');
      await page.getByRole('heading', { name: 'Translations' }).waitFor();
      await waitFor(async () => (await target(page).textContent()).includes('French'), 'fr preselected again');
      await pick(page, 'Target locale', /German/);
      await pick(page, 'Resource type', 'Collections');
      await pick(page, 'Market', 'Europe');
      await exportButton(page).click();
      await page.waitForURL('**/history');
      const second = b.callsOf('start_translations_bulk_export')[1];
      assertEqual(
        second.args,
        {
          domain: A,
          token: `tok-${A}`,
          resourceType: 'COLLECTION',
          targetLocale: 'de',
          marketId: EUROPE.id,
          marketName: 'Europe',
        },
        'one market',
      );
    },
  },
  {
    name: 'translations: an export whose screen was left while it started is notified, without pulling the user to History',
    async fn(t) {
      const b = backend();
      const held = b.gate('start_translations_bulk_export');
      const app = await openScreen(t, b);
      const { page } = app;
      await waitFor(async () => (await target(page).textContent()).includes('French'), 'fr preselected');
      await exportButton(page).click();
      await held.arrived;
      await page.getByRole('button', { name: 'Dashboard', exact: true }).first().click();
      await page.waitForURL('**/dashboard');
      held.release();
      await waitFor(() => b.notifications.some((n) => n.title === 'Translations export queued'), 'queued notification');
      // Read in the page, after the task that notified: a navigation asked with it has been made by then.
      assertEqual(await page.evaluate(() => location.pathname), '/dashboard', 'the screen the user went to');
    },
  },
  {
    name: 'translations: a failed export is shown on the screen and notified',
    async fn(t) {
      const b = backend();
      b.override('start_translations_bulk_export', () => {
        throw 'Bulk operation already in progress';
      });
      const app = await openScreen(t, b);
      await waitFor(async () => (await target(app.page).textContent()).includes('French'), 'fr preselected');
      await exportButton(app.page).click();
      const alert = app.page.getByTestId('export-error');
      await alert.waitFor();
      assert((await alert.textContent()).includes('Bulk operation already in progress'), await alert.textContent());
      await waitFor(
        () =>
          b.notifications.some((n) => n.title === 'Export failed' && n.body === 'Bulk operation already in progress'),
        'failure notified',
      );
      assert(new URL(app.page.url()).pathname === '/translations', 'stays on the screen');
    },
  },
  {
    name: 'translations: switching store resets locale, type and market, so no foreign market id is sent',
    async fn(t) {
      const FR_MARKET = { id: 'gid://shopify/Market/99', name: 'France' };
      const b = backend({
        stores: [A, B],
        locales: {
          [A]: LOCALES,
          [B]: [
            { locale: 'en', name: 'English', primary: true, published: true },
            { locale: 'it', name: 'Italian', primary: false, published: true },
          ],
        },
        markets: { [A]: [EUROPE], [B]: [FR_MARKET] },
      });
      const app = await openScreen(t, b);
      const { page } = app;
      await waitFor(async () => (await target(page).textContent()).includes('French'), 'fr preselected');
      await pick(page, 'Market', 'Europe');
      await pick(page, 'Resource type', 'Pages');
      await page.getByTestId('store-switcher').click();
      await page.getByRole('menuitem', { name: /bravo/ }).click();
      await waitFor(
        async () => (await target(page).textContent()).includes('Italian'),
        'the other store preselects it',
      );
      assertEqual(await page.getByRole('combobox', { name: 'Market' }).textContent(), 'All markets', 'market reset');
      assertEqual(await page.getByRole('combobox', { name: 'Resource type' }).textContent(), 'Products', 'type reset');
      await exportButton(page).click();
      await page.waitForURL('**/history');
      const [call] = b.callsOf('start_translations_bulk_export');
      assertEqual(
        call.args,
        { domain: B, token: `tok-${B}`, resourceType: 'PRODUCT', targetLocale: 'it', marketId: null, marketName: null },
        'export of the other store',
      );
    },
  },
  {
    name: 'translations: a file for another locale is planned but cannot start; an empty file stops before the plan',
    async fn(t) {
      const b = backend();
      b.override('build_translation_import_plan', () => translationPlan({ skippedEmpty: 1 }));
      const app = await openScreen(t, b);
      const { page } = app;
      await waitFor(async () => (await target(page).textContent()).includes('French'), 'fr preselected');

      await chooseFile(page, 'blank.csv', '\n\n');
      await page.getByTestId('import-message').getByText('CSV looks empty or unreadable.').waitFor();
      assertEqual(b.callsOf('build_translation_import_plan').length, 0, 'no plan for an empty file');

      await chooseFile(page, 'german.csv', csv([row('de', '1'), row('de', '2'), row('fr', '3')]));
      const preview = page.getByTestId('import-preview');
      await preview.waitFor();
      const counts = await preview.getByTestId('plan-count').allTextContents();
      assertEqual(
        counts,
        ['Lines2', 'Unchanged0', 'Other locale or type2', 'Unmatched0', 'Missing field0', 'Empty1'],
        'plan counts',
      );
      const warning = await page.getByTestId('foreign-rows').textContent();
      assert(
        warning.includes(
          '2 row(s) of this file are for another locale or resource type (Locale de) than the chosen fr · Products.',
        ),
        warning,
      );
      assert(await preview.getByRole('button', { name: 'Start import' }).isDisabled(), 'start disabled');
      assertEqual(b.callsOf('start_bulk_import').length, 0, 'nothing started');
      const [planCall] = b.callsOf('build_translation_import_plan');
      assertEqual(
        [planCall.args.resourceType, planCall.args.targetLocale, planCall.args.headers],
        ['PRODUCT', 'fr', headers],
        'plan arguments',
      );

      // Another choice drops the plan made for the old one.
      await pick(page, 'Target locale', /German/);
      assertEqual(await preview.count(), 0, 'preview dropped');
    },
  },
  {
    name: 'translations: a file with a stray quote names its line and plans nothing; a file of current translations says so',
    async fn(t) {
      const b = backend();
      b.override('build_translation_import_plan', () =>
        translationPlan({ lineCount: 0, resourceCount: 0, jsonl: '', skippedUnchanged: 2 }),
      );
      const app = await openScreen(t, b);
      const { page } = app;
      await waitFor(async () => (await target(page).textContent()).includes('French'), 'fr preselected');

      const broken = csv([row('fr', '1'), ['PRODUCT', '2', 'title', 'fr', '', '', 'Pipe', '5" pipe'], row('fr', '3')]);
      await chooseFile(page, 'broken.csv', broken);
      const message = page.getByTestId('import-message');
      await message.waitFor();
      const text = await message.textContent();
      assert(text.includes('A quote opens in the middle of a cell on line 3 (row 2)'), text);
      assertEqual(b.callsOf('build_translation_import_plan').length, 0, 'no plan for a broken file');
      assertEqual(await page.getByTestId('import-preview').count(), 0, 'nothing offered to start');

      await chooseFile(page, 'same.csv', csv([row('fr', '1'), row('fr', '2')]));
      await waitFor(
        async () =>
          (await message.textContent()).startsWith(
            "Nothing to import — the 2 translations in the file are the store's current ones",
          ),
        'unchanged message',
      );
      assertEqual(b.callsOf('build_translation_import_plan').length, 1, 'the clean file is planned');
      assertEqual(await page.getByTestId('import-preview').count(), 0, 'nothing offered to start');
    },
  },
  {
    name: 'translations: a clean file shows its counts, starts with its meta on confirmation, notifies and opens History',
    async fn(t) {
      const b = backend();
      const p = translationPlan({
        unmatchedResources: ['gid://shopify/Product/9'],
        skippedEmpty: 5,
        skippedUnchanged: 3,
        lineCount: 12,
        resourceCount: 12,
      });
      b.override('build_translation_import_plan', () => p);
      b.nextOp = 812;
      const app = await openScreen(t, b);
      const { page } = app;
      await waitFor(async () => (await target(page).textContent()).includes('French'), 'fr preselected');
      await pick(page, 'Resource type', 'Collections');
      await chooseFile(page, 'french.csv', csv([row('fr', '1', 'COLLECTION'), row('fr', '2', 'COLLECTION')]));
      const preview = page.getByTestId('import-preview');
      await preview.waitFor();
      const counts = await preview.getByTestId('plan-count').allTextContents();
      assertEqual(
        counts,
        ['Lines12', 'Unchanged3', 'Other locale or type0', 'Unmatched1', 'Missing field0', 'Empty5'],
        'plan counts',
      );
      // At 700 px the longest label wraps; the figures of its row still share one line.
      await page.setViewportSize({ width: 700, height: 768 });
      const bottoms = await preview
        .getByTestId('plan-count')
        .evaluateAll((cards) => cards.map((c) => Math.round(c.lastElementChild.getBoundingClientRect().bottom)));
      assertEqual(new Set(bottoms).size, 1, `the figures' lines ${bottoms}`);
      await page.setViewportSize({ width: 1024, height: 768 });
      assertEqual(b.callsOf('start_bulk_import').length, 0, 'nothing started before confirmation');
      await preview.getByRole('button', { name: 'Start import' }).click();
      await page.waitForURL('**/history');
      const [start] = b.callsOf('start_bulk_import');
      assertEqual(
        start.args,
        {
          domain: A,
          token: `tok-${A}`,
          mutationString: p.mutation,
          jsonlContent: p.jsonl,
          meta: { kind: 'translations_import', resourceType: 'COLLECTION', targetLocale: 'fr' },
        },
        'start arguments',
      );
      await waitFor(() => b.notifications.some((n) => n.title === 'Translations import queued'), 'queued notification');
      const n = b.notifications.find((x) => x.title === 'Translations import queued');
      assertEqual(
        n.body,
        'Bulk Operation #812 · 12 resources (skipped: 1 unmatched, 5 empty, 3 unchanged)',
        'notification text',
      );
    },
  },
  {
    name: 'translations: guard warnings and a failed plan stay on the screen; the same file can be chosen again',
    async fn(t) {
      const b = backend();
      const warnings = [
        "Market 'Mars' not found in this shop's markets",
        "Market 'Moon' not found in this shop's markets",
      ];
      let answer = () => translationPlan({ guardWarnings: warnings, lineCount: 0, resourceCount: 0 });
      b.override('build_translation_import_plan', () => answer());
      const app = await openScreen(t, b);
      const { page } = app;
      await waitFor(async () => (await target(page).textContent()).includes('French'), 'fr preselected');
      const file = csv([row('fr')]);
      await chooseFile(page, 'f.csv', file);
      await waitFor(
        async () => (await page.getByTestId('import-message').textContent()) === warnings.join(' '),
        'warnings joined',
      );
      answer = () => {
        throw 'Unexpected response from translatableResources';
      };
      await chooseFile(page, 'f.csv', file);
      await waitFor(
        async () =>
          (await page.getByTestId('import-message').textContent()) === 'Unexpected response from translatableResources',
        'plan failure',
      );
      await waitFor(
        () =>
          b.notifications.some(
            (n) => n.title === 'Import failed' && n.body === 'Unexpected response from translatableResources',
          ),
        'failure notified',
      );
      assertEqual(b.callsOf('build_translation_import_plan').length, 2, 'the same file planned twice');
      assertEqual(b.callsOf('start_bulk_import').length, 0, 'nothing started');
    },
  },
  {
    name: 'translations: a picked locale that the store’s locales no longer confirm is not acted on: with a failed read both actions are off and say why, and the pick returns with the list',
    async fn(t) {
      const b = backend();
      const app = await openScreen(t, b);
      const { page } = app;
      await waitFor(async () => (await target(page).textContent()).includes('French (fr)'), 'fr preselected');
      await pick(page, 'Target locale', /German/);
      await page.getByRole('button', { name: 'History' }).first().click();
      await page.getByRole('heading', { name: 'Transfer History' }).waitFor();
      // Long enough away that the list read before is gone and read again on the way back.
      await app.pause();
      await app.advance(6 * 60_000);
      b.override('list_shop_locales', () => {
        throw 'HTTP 503 Service Unavailable';
      });
      await page.getByRole('button', { name: 'Translations' }).first().click();
      const error = page.getByTestId('locales-error');
      // The read is tried twice, a moment apart: the page clock runs on until both have failed.
      await page.clock.resume();
      await error.getByText('HTTP 503 Service Unavailable').waitFor();
      await error.getByText('Export and import stay off until the store’s locales are read.').waitFor();
      await target(page).getByText('Pick a locale').waitFor();
      for (const button of [exportButton(page), importButton(page)]) {
        assert(await button.isDisabled(), `${await button.textContent()} enabled without a target`);
        assertEqual(await describedBy(button), await error.innerText(), `why ${await button.textContent()} is off`);
      }
      // A file reaching the input all the same is not planned for a locale the screen does not show.
      await chooseFile(page, 'edited.csv', csv([row('de')]));
      // Nothing to wait for when nothing happens: a plan would have been asked at once.
      await sleep(300);
      assertEqual(b.callsOf('build_translation_import_plan').length, 0, 'plans without a target');

      b.override('list_shop_locales', () => LOCALES);
      await page.getByRole('button', { name: 'History' }).first().click();
      await page.getByRole('heading', { name: 'Transfer History' }).waitFor();
      await page.getByRole('button', { name: 'Translations' }).first().click();
      await waitFor(async () => (await target(page).textContent()).includes('German (de)'), 'the pick back');
      assert(await importButton(page).isEnabled(), 'import enabled with the pick');
      assertEqual(await importButton(page).getAttribute('aria-describedby'), null, 'no reason with a target');
      assertEqual(await error.count(), 0, 'the failure notice after a good read');
    },
  },
];
