// Browser tests of the export screens: the filter editor, the dry run, the column picker, saved
// queries across a store switch, and the starts of a product and a collections export.
import { FakeBackend } from './backend.mjs';
import { assert, assertEqual, sleep, waitFor } from './lib.mjs';
import { previewProduct, withExportCommands } from './exportFixtures.mjs';

const A = 'alpha.myshopify.com';
const B = 'bravo.myshopify.com';
const auth = (domain) => ({ domain, token: `tok-${domain}` });

function seeded(current = A) {
  const b = withExportCommands(new FakeBackend());
  b.addShop(A, { details: { name: 'Alpha' } });
  b.addShop(B, { details: { name: 'Bravo' } });
  b.setFile({ ...b.file, currentStoreId: current });
  return b;
}

async function switchTo(page, name) {
  await page.getByTestId('store-switcher').click();
  await page.getByText('Your stores').waitFor();
  await page.getByRole('menuitem', { name: new RegExp(name) }).click();
}

/** Chooses `option` in the chooser showing `current` inside `scope`. */
async function choose(page, scope, current, option) {
  await scope.getByRole('combobox').filter({ hasText: current }).first().click();
  await page.getByRole('option', { name: option, exact: true }).click();
}

async function addRule(page, { field, operator, value }) {
  await page.locator('.ruleGroup').first().waitFor();
  const before = await page.locator('.rule').count();
  await page.getByTitle('Add rule').first().click();
  const rule = page.locator('.rule').nth(before);
  await choose(page, rule, 'Title', field);
  if (operator) await choose(page, rule, 'is', operator);
  if (value !== undefined) await rule.getByRole('textbox').fill(value);
  return rule;
}

async function pickColumns(page, labels) {
  await page.getByTestId('column-picker').click();
  for (const label of labels) await page.getByRole('option', { name: label, exact: true }).click();
  await page.keyboard.press('Escape');
}

export default [
  {
    name: 'export: the setup of each store survives a visit to another screen, and a reference previews as its label',
    async fn(t) {
      const b = seeded();
      const products = [
        { ...previewProduct(1), metafields: { 'custom.season': 'gid://shopify/Metaobject/7' } },
        {
          ...previewProduct(2),
          metafields: {
            'custom.season': ['gid://shopify/Metaobject/7', 'gid://shopify/Metaobject/8', 'gid://shopify/Metaobject/9'],
          },
        },
      ];
      b.override('search_products', (a) => (b.shopFor(a), products.slice(0, a.first)));
      b.override('list_metaobject_definitions', () => [
        { id: 'gid://shopify/MetaobjectDefinition/1', type: 'season', name: 'Season', metaobjectsCount: 2 },
      ]);
      b.override('fetch_metaobjects', () => [
        { id: 'gid://shopify/Metaobject/7', handle: 'summer', displayName: 'Summer', type: 'season' },
        { id: 'gid://shopify/Metaobject/8', handle: 'winter', displayName: '', type: 'season' },
      ]);
      const app = await t.open(b, '/export');
      const { page } = app;
      await addRule(page, { field: 'Vendor', operator: 'contains', value: 'Acme' });
      await page.getByTestId('column-picker').click();
      await page.getByRole('option', { name: /^custom · Season/ }).click();
      await page.keyboard.press('Escape');
      await page.getByLabel('Include variants').check();
      await page.locator('#dry-run-sample').fill('7');
      const query = 'status:active AND vendor:*Acme*';
      await page.getByTestId('export-page').getByText(query).waitFor();

      await page.getByRole('button', { name: 'History' }).first().click();
      await page.getByRole('heading', { name: 'Transfer History' }).waitFor();
      await page.getByRole('button', { name: 'Export' }).first().click();
      await page.getByTestId('export-page').getByText(query).waitFor();
      assert(await page.getByLabel('Include variants').isChecked(), 'variants choice after the visit');
      assertEqual(await page.locator('#dry-run-sample').inputValue(), '7', 'sample size after the visit');

      // The other store has its own setup; coming back finds this one's.
      await switchTo(page, 'Bravo');
      await page.getByTestId('export-page').getByText('status:active', { exact: true }).waitFor();
      assert(!(await page.getByLabel('Include variants').isChecked()), 'variants choice of another store');
      await switchTo(page, 'Alpha');
      await page.getByTestId('export-page').getByText(query).waitFor();

      await page.getByRole('button', { name: 'Dry run preview' }).click();
      const table = page.getByTestId('preview-table');
      await table.getByText('Summer', { exact: true }).waitFor();
      // The display name, else the handle; an id without a label stays an id.
      await table.getByText('Summer, winter, gid://shopify/Metaobject/9', { exact: true }).waitFor();
      assertEqual(await table.getByText('gid://shopify/Metaobject/7').count(), 0, 'reference shown as its id');
    },
  },
  {
    name: 'export: a built filter is the preview query; values with quotes and parentheses stay in their term',
    async fn(t) {
      const b = seeded();
      const app = await t.open(b, '/export');
      const { page } = app;
      await page.getByTestId('preview-idle').getByText('Run a dry run to preview matching products.').waitFor();
      await addRule(page, { field: 'Vendor', operator: 'contains', value: "Bob's (shop)" });
      await page.getByTestId('export-page').getByText("status:active AND vendor:*'Bob\\'s (shop)'*").waitFor();
      await page.locator('#dry-run-sample').fill('12abc');
      await page.getByRole('button', { name: 'Dry run preview' }).click();
      await page.getByTestId('preview-table').waitFor();
      assertEqual(
        b.callsOf('search_products').at(-1).args,
        {
          ...auth(A),
          query: "status:active AND vendor:*'Bob\\'s (shop)'*",
          first: 12,
          includeVariants: false,
          includeVariantMetafields: false,
        },
        'search_products args',
      );
      await page.getByText('Showing 2 of preview rows').waitFor();
      await page.getByText('Catalog total: 1,204 products · est. CSV ≈ 0.6 MB').waitFor();
      // Store text is text: the description's markup is not rendered.
      assertEqual(await page.locator('[data-testid=preview-table] b').count(), 0, 'markup elements in the preview');

      // Removing every rule leaves nothing to restrict; the preview stays.
      for (let n = await page.locator('.rule').count(); n > 0; n--)
        await page.getByTitle('Remove rule').first().click();
      assertEqual(await page.locator('[data-slot=search-text]').count(), 0, 'search text box without rules');
      await page.getByTestId('preview').waitFor();
    },
  },
  {
    name: 'export: the idle hint follows the rules; a variant-only column forces variants and the preview splits variants',
    async fn(t) {
      const b = seeded();
      const app = await t.open(b, '/export');
      const { page } = app;
      await page.getByTitle('Remove rule').click();
      await page.getByTitle('Add group').first().click();
      await page.getByText('Add at least one filter rule, then dry-run.').waitFor();

      await pickColumns(page, ['SKU']);
      await page.getByTestId('column-picker').getByText('8 of 34 columns').waitFor();
      const variants = page.locator('#opt-variants');
      assertEqual(await variants.getAttribute('data-state'), 'checked', 'include variants ticked');
      assert(await variants.isDisabled(), 'include variants locked');
      await page.getByText('(auto)').waitFor();

      await page.getByRole('button', { name: 'Dry run preview' }).click();
      await page.getByTestId('preview-table').waitFor();
      assertEqual(b.callsOf('search_products').at(-1).args.includeVariants, true, 'variants in the preview search');
      // Product 1 has one variant (one row), product 2 three (one product row, three variant rows).
      const kinds = await page
        .locator('[data-testid=preview-table] tbody tr')
        .evaluateAll((rows) => rows.map((r) => r.dataset.kind));
      assertEqual(kinds, ['product', 'product', 'variant', 'variant', 'variant'], 'preview row kinds');

      // Clearing the variant-only column gives back the user's own choice (off).
      await pickColumns(page, ['SKU']);
      await page.getByText('(one row per variant)').waitFor();
      assertEqual(await variants.getAttribute('data-state'), 'unchecked', 'include variants after clearing SKU');
      assert(!(await variants.isDisabled()), 'include variants unlocked');
    },
  },
  {
    name: 'export: a new attempt clears the error the last one left, whichever of preview and start failed',
    async fn(t) {
      const b = seeded();
      b.override('start_bulk_export', () => {
        throw 'Shopify API error: HTTP 500 Internal Server Error';
      });
      const app = await t.open(b, '/export');
      const { page } = app;
      await page.getByRole('button', { name: 'Export all to CSV' }).click();
      await page.getByTestId('export-error').getByText('HTTP 500').waitFor();
      await page.getByRole('button', { name: 'Dry run preview' }).click();
      await page.getByTestId('preview-table').waitFor();
      assertEqual(await page.getByTestId('export-error').count(), 0, 'start error after a dry run');
      b.override('search_products', () => {
        throw 'Network error: Could not resolve host. Check the connection and try again.';
      });
      await page.getByRole('button', { name: 'Re-run' }).click();
      await page.getByTestId('preview-error').getByText('Check the connection and try again.').waitFor();
      await page.getByRole('button', { name: 'Export all to CSV' }).click();
      await page.getByTestId('export-error').waitFor();
      assertEqual(await page.getByTestId('preview-error').count(), 0, 'preview error above the start error');
    },
  },
  {
    name: 'export: only the latest dry run is shown, and an answer for the previous store is dropped',
    async fn(t) {
      const b = seeded();
      const slow = b.gate('search_products');
      const app = await t.open(b, '/export');
      const { page } = app;
      await page.getByRole('button', { name: 'Dry run preview' }).click();
      await slow.arrived;
      await page.getByTestId('preview-pending').waitFor();
      b.override('search_products', () => [previewProduct(7, { title: 'Newest answer' })]);
      await page.getByRole('button', { name: 'Dry run preview' }).click();
      await page.getByText('Newest answer').waitFor();
      slow.release({ ok: true, value: [previewProduct(1, { title: 'Stale answer' })] });
      await sleep(300);
      assertEqual(await page.getByText('Stale answer').count(), 0, 'stale answer shown');

      const late = b.gate('search_products');
      await page.getByRole('button', { name: 'Re-run' }).click();
      await late.arrived;
      await switchTo(page, 'Bravo');
      await page.getByTestId('preview').waitFor();
      late.release({ ok: true, value: [previewProduct(2, { title: 'Answer for Alpha' })] });
      await sleep(300);
      assertEqual(await page.getByText('Answer for Alpha').count(), 0, 'answer for the previous store shown');
      await page.getByText('Newest answer').waitFor();
    },
  },
  {
    name: 'export: images probe the filter, a failed probe asks for a number, and the start sends the exact query',
    async fn(t) {
      const b = seeded();
      const app = await t.open(b, '/export');
      const { page } = app;
      await page.locator('#opt-images').click();
      await waitFor(() => b.callsOf('probe_max_image_count').length === 1, 'probe');
      assertEqual(b.callsOf('probe_max_image_count')[0].args, { ...auth(A), filter: 'status:active' }, 'probe args');
      await waitFor(async () => (await page.getByLabel('Image slots').inputValue()) === '3', 'slots from the probe');
      await page.getByLabel('Image slots').fill('2');

      await page.getByRole('button', { name: 'Export all to CSV' }).click();
      await page.waitForURL('**/history');
      const start = b.callsOf('start_bulk_export');
      assertEqual(start.length, 1, 'one start');
      assertEqual(
        start[0].args,
        {
          ...auth(A),
          shopifyQuery: [
            '{',
            '  products(query: "status:active") {',
            '    edges {',
            '      node {',
            '        id',
            '        hasOnlyDefaultVariant',
            '        handle',
            '        title',
            '        vendor',
            '        productType',
            '        status',
            '        totalInventory',
            '        priceRangeV2 { minVariantPrice { amount currencyCode } }',
            '        media(query: "media_type:IMAGE", sortKey: POSITION, first: 2) { edges { node { __typename ... on MediaImage { image { url altText } } } } }',
            '      }',
            '    }',
            '  }',
            '}',
          ].join('\n'),
          columns: [
            'handle',
            'title',
            'vendor',
            'productType',
            'status',
            'totalInventory',
            'price',
            'image1Src',
            'image1Alt',
            'image2Src',
            'image2Alt',
          ],
          includeVariants: false,
          includeRowHash: true,
        },
        'start_bulk_export args',
      );
      assert(b.callsOf('get_bulk_operations').length >= 2, 'job list refreshed after the start');

      // A failed probe leaves one slot to set by hand; a rejected start keeps the screen.
      await page.goto('/export');
      const again = app;
      b.override('probe_max_image_count', () => {
        throw 'Shopify API error: throttled';
      });
      b.override('start_bulk_export', () => {
        throw 'Bulk export rejected: A bulk query operation for this app and shop is already in progress';
      });
      await again.page.locator('#opt-images').click();
      await again.page.getByTestId('probe-failed').waitFor();
      assertEqual(await again.page.getByLabel('Image slots').inputValue(), '1', 'slots after a failed probe');
      await again.page.getByRole('button', { name: 'Export all to CSV' }).click();
      await again.page
        .getByTestId('export-error')
        .getByText('Bulk export rejected: A bulk query operation for this app and shop is already in progress')
        .waitFor();
      assertEqual(new URL(again.page.url()).pathname, '/export', 'route after a rejected start');
      assert(
        !(await again.page.getByRole('button', { name: 'Export all to CSV' }).isDisabled()),
        'export enabled again',
      );
    },
  },
  {
    name: 'saved queries: per store and kind, loaded back after a store switch, never written from another store',
    async fn(t) {
      const b = seeded();
      const app = await t.open(b, '/export');
      const { page } = app;
      await addRule(page, { field: 'Tag', value: 'summer' });
      await pickColumns(page, ['Tags']);
      await page.getByRole('button', { name: 'Save current' }).click();
      await page.getByPlaceholder('e.g. Active apparel').fill('  Summer  ');
      await page.getByPlaceholder('e.g. Active apparel').press('Enter');
      await page.getByRole('button', { name: '1 saved' }).waitFor();
      await waitFor(() => b.file[`exportQueries_${A}`]?.length === 1, 'saved to the file');
      const saved = b.file[`exportQueries_${A}`][0];
      assertEqual(
        [saved.name, saved.columns],
        ['Summer', ['title', 'handle', 'vendor', 'productType', 'status', 'totalInventory', 'price', 'tags']],
        'saved entry',
      );
      assert(/^[0-9a-z]{1,7}$/.test(saved.id), `saved id ${saved.id}`);

      // Bravo's list is read while Alpha's is still on screen: nothing acts on Alpha's list then.
      b.live[`exportQueries_${B}`] = [
        { id: 'b1', name: 'Bravo only', query: { combinator: 'and', rules: [] }, columns: ['sku'] },
      ];
      const bravoRead = b.gate('plugin:store|get', (a) => a.key === `exportQueries_${B}`);
      await switchTo(page, 'Bravo');
      await bravoRead.arrived;
      assert(await page.getByRole('button', { name: 'None saved' }).isDisabled(), 'list offered before it was read');
      assert(
        await page.getByRole('button', { name: 'Save current' }).isDisabled(),
        'save offered before the list was read',
      );
      bravoRead.release();
      await page.getByRole('button', { name: '1 saved' }).click();
      await page.getByRole('button', { name: 'Bravo only', exact: true }).waitFor();
      await page.getByRole('button', { name: 'Delete Bravo only' }).click();
      await page.getByRole('button', { name: 'None saved' }).waitFor();
      await waitFor(() => b.file[`exportQueries_${B}`]?.length === 0, 'Bravo list emptied');
      assertEqual(b.file[`exportQueries_${A}`].length, 1, 'Alpha list untouched');

      // Back on Alpha, loading replaces the filter and the columns but not the options.
      await switchTo(page, 'Alpha');
      await page.getByTitle('Remove rule').first().click();
      await page.locator('#opt-row-hash').click();
      await page.getByRole('button', { name: '1 saved' }).click();
      await page.getByRole('button', { name: 'Summer', exact: true }).click();
      await page.getByText('status:active AND tag:summer').waitFor();
      await page.getByTestId('column-picker').getByText('8 of 34 columns').waitFor();
      assertEqual(
        await page.locator('#opt-row-hash').getAttribute('data-state'),
        'unchecked',
        'row hash after loading',
      );

      // Overwriting keeps the id and the place; another case is another entry.
      await page.getByRole('button', { name: 'Save current' }).click();
      await page.getByPlaceholder('e.g. Active apparel').fill('Summer');
      await page.getByRole('button', { name: 'Overwrite' }).click();
      await page.getByRole('button', { name: 'Save current' }).click();
      await page.getByPlaceholder('e.g. Active apparel').fill('summer');
      await page.getByRole('button', { name: 'Save', exact: true }).click();
      await waitFor(() => b.file[`exportQueries_${A}`]?.length === 2, 'two entries');
      assertEqual(
        b.file[`exportQueries_${A}`].map((q) => q.name),
        ['Summer', 'summer'],
        'names',
      );
      assertEqual(b.file[`exportQueries_${A}`][0].id, saved.id, 'id kept on overwrite');

      // The collections screen keeps lists of its own.
      await page.goto('/collections');
      await page.getByTestId('collections-page').waitFor();
      await page.getByTestId('collections-export').getByRole('button', { name: 'None saved' }).waitFor();
    },
  },
  {
    name: 'collections export: the initial start, the type note, a quoted filter and a rejected start',
    async fn(t) {
      const b = seeded();
      const app = await t.open(b, '/collections');
      const { page } = app;
      const card = page.getByTestId('collections-export');
      await card.getByText('8 of 14 columns').waitFor();
      await page.getByTestId('membership-note').waitFor();
      await card.getByRole('button', { name: 'Smart only' }).click();
      assertEqual(await page.getByTestId('membership-note').count(), 0, 'note with Smart only');
      await card.getByRole('button', { name: 'Custom + Smart' }).click();
      await page.getByTestId('membership-note').waitFor();

      await card.getByRole('button', { name: 'Export to CSV' }).click();
      await page.waitForURL('**/history');
      assertEqual(
        b.callsOf('start_bulk_collection_export')[0].args,
        {
          ...auth(A),
          includeRowHash: true,
          columns: ['handle', 'title', 'descriptionHtml', 'type', 'sortOrder', 'templateSuffix', 'rules', 'products'],
          collectionType: 'both',
          filterQuery: '',
        },
        'initial start',
      );

      await page.goto('/collections');
      const again = app;
      const c2 = again.page.getByTestId('collections-export');
      await again.page.getByTitle('Add rule').first().click();
      await choose(again.page, again.page.locator('.rule').first(), 'is', 'contains');
      await again.page.locator('.rule').first().getByRole('textbox').fill('Summer Sale');
      await c2.getByText("title:*'Summer Sale'*").waitFor();
      await c2.getByRole('button', { name: 'Custom only' }).click();
      b.override('start_bulk_collection_export', () => {
        throw 'Collection export rejected: Query is invalid';
      });
      await c2.getByRole('button', { name: 'Export to CSV' }).click();
      await again.page
        .getByTestId('collections-export-error')
        .getByText('Collection export rejected: Query is invalid')
        .waitFor();
      const last = b.callsOf('start_bulk_collection_export').at(-1).args;
      assertEqual(
        [last.collectionType, last.filterQuery],
        ['custom', "title:*'Summer Sale'*"],
        'start after the filter',
      );
      b.overrides.delete('start_bulk_collection_export');
      withExportCommands(b);
      await c2.getByRole('button', { name: 'Export to CSV' }).click();
      await again.page.waitForURL('**/history');
    },
  },
];
