// Accessibility of every screen state, light and dark: axe-core run in the page (axe.mjs), one
// main landmark and one level-one heading per screen, and the names the choosers give.
import { bulkOp, FakeBackend } from './backend.mjs';
import { assertAccessible } from './axe.mjs';
import { withExportCommands } from './exportFixtures.mjs';
import { assertEqual, cutWithoutHoverText, waitFor } from './lib.mjs';

const A = 'alpha.myshopify.com';
const B = 'bravo.myshopify.com';
const NEW = 'new-shop.myshopify.com';
const SCHEMES = ['light', 'dark'];

const part = (name, lineCount) => ({ mutation: `mutation ${name}`, jsonl: `{"${name}":1}\n`, lineCount });

const PRODUCT_CSV = [
  'title,handle,TYPE,ORDER,id,HASH,COMMAND,notes',
  'Tee,tee,PRODUCT,1,gid://shopify/Product/1,h1,UPDATE,a',
  ',,PRODUCT_VARIANT,2,gid://shopify/ProductVariant/11,,DELETE,',
  'Cap,cap,PRODUCT,3,gid://shopify/Product/2,h2,DELETE,b',
].join('\n');

const TRANSLATIONS_CSV = [
  'Type,Identification,Field,Locale,Market,Status,Default content,Translated content',
  'PRODUCT,1,title,fr,,outdated,Hat,Chapeau',
].join('\n');

/** Two connected stores with jobs of every status and answers for every screen's commands. */
function working() {
  const b = withExportCommands(new FakeBackend());
  const meta = { kind: 'translations_export', resourceType: 'PRODUCT', targetLocale: 'fr', market: null };
  b.addShop(A, {
    details: { name: 'Alpha' },
    scopes: ['read_products', 'write_products', 'read_metaobjects', 'read_translations', 'write_translations'],
    ops: [
      bulkOp(6, { type: 'Import', status: 'Failed', resultUrl: 'https://results.test/6.jsonl' }),
      bulkOp(5, { status: 'Running', count: '3 objects' }),
      bulkOp(4, { status: 'Completed', resultUrl: 'https://results.test/4.jsonl', meta }),
      bulkOp(3, { type: 'Import', status: 'Completed', resultUrl: 'https://results.test/3.jsonl' }),
      bulkOp(2, { status: 'Cancelled' }),
    ],
  });
  b.addShop(B, { details: { name: 'Bravo' } });
  b.setFile({ ...b.file, currentStoreId: A });
  b.override('inspect_bulk_result', ({ url }) =>
    url.endsWith('/6.jsonl')
      ? {
          totalLines: 3,
          successCount: 1,
          errorCount: 2,
          unparseableCount: 0,
          firstErrors: [{ line: 2, targetId: 'gid://shopify/Product/9', message: "Title can't be blank" }],
        }
      : { totalLines: 2, successCount: 2, errorCount: 0, unparseableCount: 0, firstErrors: [] },
  );
  b.override('prepare_translations_download', () => ({
    fields: ['body_html', 'title'],
    statuses: ['missing', 'outdated'],
    markets: ['(all markets)'],
    rowCount: 3,
    combos: [
      { field: 0, status: 0, market: 0, n: 2 },
      { field: 1, status: 1, market: 0, n: 1 },
    ],
  }));
  b.override('list_metaobject_definitions', () => []);
  b.override('fetch_metaobjects', () => []);
  b.override('resolve_taxonomy_categories', ({ names }) => names.map((fullName) => ({ fullName, gid: null })));
  b.override('resolve_variant_products', ({ variantGids }) =>
    variantGids.map((variantId) => ({ variantId, productId: null })),
  );
  b.override('resolve_product_variants', ({ productGids }) =>
    productGids.map((productId) => ({ productId, variantsCount: 1, variantIds: [] })),
  );
  b.override('resolve_product_handles', ({ handles }) => handles.map((handle) => ({ handle, gid: null })));
  b.override('resolve_filled_columns', ({ ownerGids }) => ownerGids.map((ownerId) => ({ ownerId, columns: [] })));
  b.override('build_import_plan', () => ({
    upsert: part('upsert', 1),
    delete: part('delete', 1),
    variantDelete: part('variantDelete', 1),
    metafields: null,
    upsertProductCount: 1,
    deleteProductCount: 1,
    variantDeleteCount: 1,
    metafieldsCount: 0,
    skippedRows: 0,
    skippedUnchangedRows: 0,
    unknownMetafields: [],
    coercionErrors: ['row 2: price "abc" is not a number'],
    guardWarnings: ['product gid://shopify/Product/2: HASH matched, row left as it is'],
    actedRowIndices: [0, 1, 2],
    notices: [],
  }));
  b.override('list_shop_locales', () => [
    { locale: 'en', name: 'English', primary: true, published: true },
    { locale: 'fr', name: 'French', primary: false, published: true },
  ]);
  b.override('list_markets', () => []);
  b.override('build_translation_import_plan', () => ({
    jsonl: '{}',
    mutation: 'mutation m { x }',
    lineCount: 1,
    resourceCount: 1,
    skippedEmpty: 0,
    skippedUnchanged: 0,
    skippedRows: 0,
    unmatchedResources: [],
    missingDigestKeys: [],
    guardWarnings: [],
  }));
  return b;
}

const file = (name, text) => ({ name, mimeType: 'text/csv', buffer: Buffer.from(text) });

async function addRule(page) {
  await page.locator('.ruleGroup').first().waitFor();
  await page.getByTitle('Add rule').first().click();
  await page.locator('.rule').first().waitFor();
}

/** The screen states of the window, each reached from the one before it in the same page. */
const WORKING_STATES = [
  [
    'dashboard',
    async (page) => {
      await page.getByRole('heading', { name: 'Dashboard' }).waitFor();
      await page.getByTestId('job-row').first().waitFor();
    },
  ],
  // In a narrow window the sidebar, and with it the switcher, is folded away.
  [
    'store switcher menu',
    { wide: true },
    async (page) => {
      await page.getByTestId('store-switcher').click();
      await page.getByRole('menuitem', { name: 'Manage stores…' }).waitFor();
    },
  ],
  [
    'manage stores dialog',
    { wide: true },
    async (page) => {
      await page.getByRole('menuitem', { name: 'Manage stores…' }).click();
      await page.getByRole('dialog').waitFor();
    },
  ],
  [
    'export products',
    async (page) => {
      await page.keyboard.press('Escape');
      await page.getByRole('dialog').waitFor({ state: 'detached' });
      await page.goto('/export');
      await page.getByTestId('preview-idle').waitFor();
    },
  ],
  [
    'export products with a rule and a preview',
    async (page) => {
      await addRule(page);
      await page.getByRole('button', { name: 'Dry run preview' }).click();
      await page.getByTestId('preview-table').waitFor();
    },
  ],
  [
    'export column picker open',
    async (page) => {
      await page.getByTestId('column-picker').click();
      await page.getByRole('option').first().waitFor();
    },
  ],
  [
    'export save-query popover',
    async (page) => {
      await page.keyboard.press('Escape');
      await page.getByRole('button', { name: 'Save current' }).click();
      await page.getByLabel('Query name').waitFor();
    },
  ],
  [
    'token scopes popover',
    async (page) => {
      await page.keyboard.press('Escape');
      await page.getByRole('button', { name: /^Scopes: \d/ }).click();
      await page.getByText('Token scopes').waitFor();
    },
  ],
  [
    'import products',
    async (page) => {
      await page.keyboard.press('Escape');
      await page.goto('/import');
      await page.getByTestId('import-drop-zone').waitFor();
    },
  ],
  [
    'import products with a plan',
    async (page) => {
      await page.getByTestId('import-file-input').setInputFiles(file('edited.csv', PRODUCT_CSV));
      await page.getByTestId('import-apply').waitFor();
      await page.getByTestId('import-preview').waitFor();
      // The plan itself, not only the file: its delete warning shows once it is built.
      await page.getByTestId('import-delete-alert').waitFor();
    },
  ],
  [
    'collections',
    async (page) => {
      await page.goto('/collections');
      await page.getByTestId('collections-export').getByRole('button', { name: 'Export to CSV' }).waitFor();
    },
  ],
  [
    'translations',
    async (page) => {
      await page.goto('/translations');
      await waitFor(
        async () => (await page.getByRole('combobox', { name: 'Target locale' }).textContent()).includes('French'),
        'French chosen',
      );
    },
  ],
  [
    'translations import preview',
    async (page) => {
      await page.getByTestId('translations-file').setInputFiles(file('fr.csv', TRANSLATIONS_CSV));
      await page.getByTestId('import-preview').waitFor();
    },
  ],
  [
    'history',
    async (page) => {
      await page.goto('/history');
      await page.locator('tr[data-job-id]').first().waitFor();
    },
  ],
  [
    'import result inspector',
    async (page) => {
      await page.locator('tr[data-job-id$="/6"]').getByRole('button', { name: 'Inspect per-line errors' }).click();
      await page.getByTestId('inspector-errors').waitFor();
    },
  ],
  [
    'translation download dialog',
    async (page) => {
      await page.keyboard.press('Escape');
      await page.getByTestId('import-inspector').waitFor({ state: 'detached' });
      await page.locator('tr[data-job-id$="/4"]').getByRole('button', { name: 'Download as CSV' }).click();
      await page.getByTestId('translation-download').getByTestId('match-line').waitFor();
    },
  ],
  [
    'settings',
    async (page) => {
      await page.keyboard.press('Escape');
      await page.goto('/settings');
      await page.getByRole('heading', { name: 'Settings' }).waitFor();
    },
  ],
];

export default [
  ...SCHEMES.map((colorScheme) => ({
    name: `accessibility (${colorScheme}): the connect form, its token form, the wait for the browser, a failure, the check and the picker`,
    async fn(t) {
      const b = new FakeBackend();
      b.addShop(NEW, { token: 'tok-new', record: false, details: { name: 'New Shop' } });
      const browser = b.gate('connect_shopify');
      const app = await t.open(b, '/auth', { colorScheme });
      const { page } = app;
      await page.getByTestId('connect-form').waitFor();
      await assertAccessible(page, 'the connect form');

      await page.getByLabel('Store domain').fill(NEW);
      await page.getByRole('button', { name: 'Connect via Velmorada' }).click();
      await browser.arrived;
      await page.getByRole('button', { name: 'Waiting for browser…' }).waitFor();
      await assertAccessible(page, 'the wait for the browser');
      browser.release({ ok: false, error: 'The browser sign-in was closed.' });
      await page.getByText('Connection failed').waitFor();
      await assertAccessible(page, 'the connect form with a failure');

      await page.getByRole('button', { name: /paste Admin API token instead/ }).click();
      await page.getByLabel('Admin API access token').waitFor();
      await assertAccessible(page, 'the token form');

      const check = b.gate('verify_store');
      await page.getByLabel('Admin API access token').fill('tok-new');
      await page
        .getByRole('button', { name: /^Connect/ })
        .last()
        .click();
      await check.arrived;
      await page.getByTestId('verify-screen').waitFor();
      await waitFor(
        async () => (await page.getByTestId('verify-screen').locator('li[data-state=pending]').count()) > 0,
        'a pending row',
      );
      await assertAccessible(page, 'the credential check');
      check.release();
      await page.waitForURL('**/dashboard');

      const two = new FakeBackend();
      two.addShop(A, { details: { name: 'Alpha' } });
      two.addShop(B, { details: { name: 'Bravo' } });
      const picker = await t.open(two, '/auth', { colorScheme });
      await picker.page.getByText('Open a store').waitFor();
      await assertAccessible(picker.page, 'the store picker');
    },
  })),
  // Light in a wide window, dark in a narrow one, where tables scroll sideways.
  ...[
    ['light', 1024],
    ['dark', 700],
  ].map(([colorScheme, width]) => ({
    name: `accessibility (${colorScheme}, ${width} px): every working screen, its menus and dialogs`,
    async fn(t) {
      const app = await t.open(working(), '/dashboard', { colorScheme });
      await app.page.setViewportSize({ width, height: 768 });
      for (const [state, ...rest] of WORKING_STATES) {
        const [{ wide = false } = {}, reach] = rest.length === 2 ? rest : [{}, rest[0]];
        if (wide && width < 1024) continue;
        await reach(app.page);
        await assertAccessible(app.page, state);
        assertEqual(await cutWithoutHoverText(app.page), [], `${state}: texts cut short without hover text`);
      }
    },
  })),
  {
    name: 'accessibility: the import drop zone opens the file picker from its button by keyboard, and on a click anywhere',
    async fn(t) {
      const app = await t.open(working(), '/import');
      const { page } = app;
      // Listening from the start: the browser shows the page's file choosers to the test once it
      // is told to, which takes a moment of its own.
      const choosers = [];
      page.on('filechooser', (c) => choosers.push(c));
      // Once the screen's lookups are in, nothing moves the focus any more.
      await page
        .getByTestId('labels-line')
        .getByText(/loaded live/)
        .waitFor();
      const button = page.getByTestId('import-drop-zone').getByRole('button', { name: 'Choose CSV' });
      assertEqual(await button.evaluate((b) => b.tabIndex), 0, 'the button in the tab order');
      await button.press('Enter');
      const chosen = await waitFor(() => choosers[0], 'a file chooser from the button');
      await chosen.setFiles(file('edited.csv', PRODUCT_CSV));
      await page.getByTestId('import-apply').waitFor();

      await page.goto('/collections');
      await page
        .getByTestId('import-drop-zone')
        .getByText(/or click to browse/)
        .click();
      await waitFor(() => choosers.length === 2, 'a file chooser from a click on the zone');
    },
  },
  {
    name: 'accessibility: the screens list marks the open screen; the column picker and the filter choosers are named by what they choose and their choice',
    async fn(t) {
      const app = await t.open(working(), '/export');
      const { page } = app;
      const screens = page.getByRole('navigation', { name: 'Screens' });
      await screens.getByRole('button', { name: 'Export', exact: true }).waitFor();
      assertEqual(
        await screens.locator('[aria-current=page]').allInnerTexts(),
        ['Export'],
        'the open screen in the screens list',
      );
      const picker = page.getByTestId('column-picker');
      await picker.getByText('7 of 34 columns').waitFor();
      assertEqual(await picker.getAttribute('aria-label'), 'Columns: 7 of 34', 'column picker name');
      await page.getByTestId('column-picker').click();
      await page.getByRole('combobox', { name: 'Search columns' }).waitFor();
      await page.getByRole('option', { name: 'Vendor', exact: true }).click();
      await page.keyboard.press('Escape');
      await page.getByRole('combobox', { name: 'Columns: 6 of 34' }).waitFor();

      // The screen starts with one rule, status is active; a new rule is on the title.
      const names = (rule) =>
        rule.getByRole('combobox').evaluateAll((els) => els.map((e) => e.getAttribute('aria-label')));
      await page.locator('.rule').first().waitFor();
      assertEqual(
        await names(page.locator('.rule').first()),
        ['Field: Status', 'Operator: is', 'Value: Active'],
        'first rule',
      );
      await addRule(page);
      const rule = page.locator('.rule').nth(1);
      assertEqual(await names(rule), ['Field: Title', 'Operator: is'], 'a new rule');
      await rule.getByRole('combobox', { name: 'Operator: is' }).click();
      await page.getByRole('option', { name: 'contains', exact: true }).click();
      await rule.getByRole('combobox', { name: 'Operator: contains' }).waitFor();
      await page.getByTitle('Add rule').first().click();
      await page.getByRole('combobox', { name: 'Combinator: AND' }).first().waitFor();
    },
  },
];
