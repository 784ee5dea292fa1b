// The product import screen and the collections import section against the
// scripted bridge: intake, the plan review, Apply in chained steps, store
// switching and malformed files.
import { assert, assertEqual, sleep, waitFor } from './lib.mjs';
import {
  A,
  B,
  collectionPlan,
  defs,
  importBackend,
  part,
  pick,
  PRODUCT_CSV,
  productPlan,
  setStatus,
  starts,
} from './importFixtures.mjs';

async function openImport(t, b, path = '/import') {
  const app = await t.open(b, path);
  await app.page.getByTestId('import-drop-zone').waitFor();
  return app;
}

async function switchTo(page, name) {
  await page.getByTestId('store-switcher').click();
  await page.getByText('Your stores').waitFor();
  await page.getByRole('menuitem', { name: new RegExp(name) }).click();
}

/** Pauses the page clock a little ahead, with room for a slow machine between reading and pausing. */
async function pause(app) {
  const now = await app.page.evaluate(() => Date.now());
  await app.page.clock.pauseAt(now + 1000);
}

const applyButton = (page) => page.getByTestId('import-apply');

/** Picks a file on the open screen and waits until Apply, enabled, offers what `label` begins. */
async function planFile(page, text = PRODUCT_CSV, label = 'Apply 1') {
  await pick(page, 'edited.csv', text);
  await waitFor(
    async () => (await applyButton(page).isEnabled()) && (await applyButton(page).textContent()).startsWith(label),
    `apply ready (${label})`,
  );
}

/** The import walk most cases begin with: the screen open on store A, the product file planned. */
async function planned(t, b, text = PRODUCT_CSV, label = 'Apply 1') {
  const app = await openImport(t, b);
  await planFile(app.page, text, label);
  return app;
}

/** Presses Apply, waits for the history screen, and pauses the page clock for the follow-on steps. */
async function applied(app) {
  await applyButton(app.page).click();
  await app.page.waitForURL('**/history');
  await pause(app);
}

/** Completes operation `n` of store A and waits for the step that follows it to start. */
async function completeStep(app, b, n) {
  const before = starts(b).length;
  setStatus(b, A, n, 'Completed');
  await app.advance(10_000);
  await waitFor(() => starts(b).length === before + 1, `the step after operation ${n}`);
}

export default [
  {
    name: 'import: a product CSV is planned from its file and applied in three chained steps',
    async fn(t) {
      const b = importBackend();
      const app = await openImport(t, b);
      const { page } = app;
      await page.getByTestId('labels-line').getByText('1 metaobject label loaded live').waitFor();
      await planFile(page, PRODUCT_CSV, 'Apply 1 upsert · 1 metafield · 2 del. variants');
      await page.getByTestId('import-file-bar').getByText('3 rows · 9 columns').waitFor();
      await page.getByTestId('import-ignored-columns').getByText('createdAt').waitFor();

      const plans = b.callsOf('build_import_plan');
      const sent = plans.at(-1).args;
      assertEqual(sent.rows.length, 3, 'rows sent');
      assertEqual(sent.headers[0], 'title', 'headers as parsed');
      assertEqual(
        sent.metaobjectLabels,
        [{ gid: 'gid://shopify/Metaobject/1', displayName: 'Red', handle: 'red' }],
        'labels sent',
      );
      assertEqual(sent.productMetafieldDefs, defs, 'definitions sent');
      assertEqual(await page.getByTestId('count-Unchanged').textContent(), 'Unchanged1HASH matched', 'unchanged card');
      await page.getByTestId('import-guard-warnings').getByText('HASH matched, row left as it is').waitFor();
      await page.getByTestId('import-steps').getByText('3. Delete variants').waitFor();
      // Only the rows the plan acts on are previewed.
      assertEqual(await page.getByTestId('import-preview').locator('tbody tr').count(), 2, 'preview rows');

      await applied(app);
      assertEqual(
        starts(b),
        [
          {
            domain: A,
            token: `tok-${A}`,
            mutationString: 'mutation upsert',
            jsonlContent: '{"upsert":1}\n',
            meta: { kind: 'products_import', label: 'Upsert products' },
          },
        ],
        'first step',
      );
      await completeStep(app, b, 100);
      assertEqual(starts(b)[1].meta, { kind: 'products_import', label: 'Set metafields' }, 'second step meta');
      await completeStep(app, b, 101);
      assertEqual(
        [starts(b)[2].mutationString, starts(b)[2].meta.label],
        ['mutation variantDelete', 'Delete variants'],
        'third step',
      );
    },
  },
  {
    name: 'import: the result inspector names a refused line by the handle or title of its CSV row',
    async fn(t) {
      const b = importBackend();
      const upsert = {
        mutation: 'mutation upsert',
        jsonl: '{"input":{"id":"gid://shopify/Product/1","handle":"tee","title":"Tee"}}\n{"input":{"title":"Cap"}}\n',
        lineCount: 2,
      };
      b.override('build_import_plan', () =>
        productPlan({ upsert, metafields: null, variantDelete: null, variantDeleteCount: 0, metafieldsCount: 0 }),
      );
      b.override('inspect_bulk_result', () => ({
        totalLines: 2,
        successCount: 0,
        errorCount: 2,
        unparseableCount: 0,
        // The result file answers the lines out of order; each names the line it answers.
        firstErrors: [
          { line: 1, targetId: '', message: 'Title has already been taken', uploadLine: 2 },
          { line: 2, targetId: 'gid://shopify/Product/1', message: 'Handle is invalid', uploadLine: 1 },
        ],
      }));
      const app = await planned(t, b);
      const { page } = app;
      await applied(app);
      const ops = b.shops.get(A).ops;
      ops[0] = { ...ops[0], status: 'Completed', count: '2 objects', resultUrl: 'https://results.test/100.jsonl' };
      await app.advance(10_000);
      await page.getByRole('button', { name: 'Inspect per-line errors' }).click();
      const rows = page.getByTestId('inspector-errors').locator('tbody tr');
      await rows.first().waitFor();
      assertEqual(
        (await rows.allInnerTexts()).map((r) => r.split('\t').map((c) => c.trim())),
        [
          ['1', 'Cap', 'Title has already been taken'],
          ['2', 'Product/1\ntee', 'Handle is invalid'],
        ],
        'inspector rows',
      );
    },
  },
  {
    name: 'import: the edits the plan will not write are listed before Apply, and a plan without them shows none',
    async fn(t) {
      const b = importBackend();
      const notices = Array.from(
        { length: 9 },
        (_, i) =>
          `the file shows 11 of the 12 variants of "Shirt ${i + 1}"; write DELETE in its COMMAND cell to remove a variant`,
      );
      notices[0] =
        'Columns the import never writes: inventoryQuantity — the platform sets inventory quantities, totals and dates, so the store keeps its own values whatever these cells hold';
      b.override('build_import_plan', () => productPlan({ notices }));
      const app = await openImport(t, b);
      const { page } = app;
      await pick(page, 'edited.csv', PRODUCT_CSV);
      const alert = page.getByTestId('import-plan-notices');
      await alert.getByText('9 edits in the file will not be written:').waitFor();
      const items = alert.getByTestId('plan-notice-list').locator('li');
      assertEqual(await items.count(), 9, 'eight notices and the rest behind a button');
      assertEqual(await items.first().textContent(), notices[0], 'first notice');
      await alert.getByRole('button', { name: '…and 1 more' }).click();
      assertEqual(await items.nth(8).textContent(), notices[8], 'last notice shown on request');
      // The store values of the products the first plan writes are asked for, then the plan is built with them.
      assertEqual(
        b.callsOf('resolve_filled_columns').map((c) => c.args.ownerGids),
        [['gid://shopify/Product/1']],
        'written products looked up',
      );
      assertEqual(
        b.callsOf('build_import_plan').at(-1).args.storeFilled,
        [{ ownerId: 'gid://shopify/Product/1', columns: [] }],
        'plan built with them',
      );

      b.override('build_import_plan', () => productPlan({ upsertProductCount: 2 }));
      await page.getByRole('button', { name: 'Pick another file' }).click();
      await pick(page, 'other.csv', PRODUCT_CSV);
      await waitFor(async () => (await applyButton(page).textContent()).includes('Apply 2 upserts'), 'second plan');
      assertEqual(await page.getByTestId('import-plan-notices').count(), 0, 'no notices alert');
    },
  },
  {
    name: 'import: a failed first step drops the rest with "Follow-on import skipped"',
    async fn(t) {
      const b = importBackend();
      const app = await planned(t, b);
      await applied(app);
      setStatus(b, A, 100, 'Failed');
      await app.advance(10_000);
      await waitFor(() => b.notifications.some((n) => n.title === 'Follow-on import skipped'), 'skipped notice');
      assertEqual(
        b.notifications.find((n) => n.title === 'Follow-on import skipped').body,
        'Previous op failed — skipped: Set metafields, Delete variants.',
        'skipped body',
      );
      await app.advance(60_000);
      await sleep(150);
      assertEqual(starts(b).length, 1, 'steps started');
    },
  },
  {
    name: 'import: Apply pressed twice while the start is pending starts one operation',
    async fn(t) {
      const b = importBackend();
      const app = await planned(t, b);
      const { page } = app;
      const gate = b.gate('start_bulk_import');
      await applyButton(page).click();
      await gate.arrived;
      await applyButton(page)
        .click({ force: true })
        .catch(() => {});
      await page.evaluate(() => document.querySelector('[data-testid="import-apply"]').click());
      gate.release();
      await page.waitForURL('**/history');
      assertEqual(starts(b).length, 1, 'starts');
    },
  },
  {
    name: 'import: a rejected start is shown, nothing is queued, and a second press starts over',
    async fn(t) {
      const b = importBackend();
      const app = await planned(t, b);
      const { page } = app;
      b.override('start_bulk_import', () => {
        throw 'Staged upload failed: HTTP 500';
      });
      await applyButton(page).click();
      await page.getByTestId('import-apply-error').getByText('Staged upload failed: HTTP 500').waitFor();
      assert(
        app.consoleLines.some((l) => l.includes('[ImportPage] startBulkImport failed:')),
        'logged',
      );
      assertEqual(new URL(page.url()).pathname, '/import', 'stays');
      b.overrides.delete('start_bulk_import');
      await applyButton(page).click();
      await page.waitForURL('**/history');
      assertEqual(
        starts(b).map((a) => a.meta.label),
        ['Upsert products', 'Upsert products'],
        'started over with the first step',
      );
    },
  },
  {
    name: "import: switching store clears the file and plan and gathers the new store's labels",
    async fn(t) {
      const b = importBackend();
      const app = await openImport(t, b);
      const { page } = app;
      await pick(page, 'edited.csv', PRODUCT_CSV);
      await page.getByTestId('import-count-cards').waitFor();
      const plansBefore = b.callsOf('build_import_plan').length;
      await switchTo(page, 'bravo');
      await page.getByTestId('import-drop-zone').waitFor();
      assertEqual(await page.getByTestId('import-file-bar').count(), 0, 'file bar gone');
      await waitFor(() => b.callsOf('fetch_metaobjects').some((c) => c.args.domain === B), 'labels of the new store');
      await sleep(150);
      assertEqual(b.callsOf('build_import_plan').length, plansBefore, 'no plan built for the new store without a file');
      // The new store's plan uses the new store's labels only.
      await pick(page, 'edited.csv', PRODUCT_CSV);
      await page.getByTestId('import-count-cards').waitFor();
      await waitFor(
        () => b.callsOf('build_import_plan').at(-1).args.metaobjectLabels[0]?.gid === 'gid://shopify/Metaobject/2',
        'labels of B sent',
      );
    },
  },
  {
    name: 'import: a file accepted while labels load is planned without them, then once more with them; category lookup not repeated',
    async fn(t) {
      const b = importBackend();
      const gate = b.gate('fetch_metaobjects');
      const app = await openImport(t, b);
      const { page } = app;
      await page.getByTestId('labels-line').getByText('fetching live metaobject labels…').waitFor();
      await pick(
        page,
        'edited.csv',
        'title,category,TYPE,id,COMMAND\nTee, Apparel ,PRODUCT,gid://shopify/Product/1,\nCap,Apparel,PRODUCT,gid://shopify/Product/2,\n',
      );
      await page.getByTestId('import-count-cards').waitFor();
      assertEqual(b.callsOf('build_import_plan').at(-1).args.metaobjectLabels, [], 'first build without labels');
      await gate.arrived;
      gate.release();
      await page.getByTestId('labels-line').getByText('1 metaobject label loaded live').waitFor();
      await waitFor(
        () => b.callsOf('build_import_plan').at(-1).args.metaobjectLabels.length === 1,
        'rebuilt with labels',
      );
      await waitFor(async () => (await applyButton(page).textContent()).startsWith('Apply 1'), 'build settled');
      assertEqual(
        b.callsOf('resolve_taxonomy_categories').map((c) => c.args.names),
        [['Apparel']],
        'categories asked once',
      );
    },
  },
  {
    name: 'import: a store switched to while the first step starts never receives the queued steps',
    async fn(t) {
      const b = importBackend();
      const app = await planned(t, b);
      const { page } = app;
      const gate = b.gate('start_bulk_import');
      await applyButton(page).click();
      await gate.arrived;
      await switchTo(page, 'bravo');
      await page.getByTestId('import-drop-zone').waitFor();
      gate.release();
      await waitFor(() => b.shops.get(A).ops.length === 1, 'first step created on A');
      await sleep(200);
      // The first step's operation turns up finished in the list being polled, that of B.
      b.shops.get(B).ops = [{ ...b.shops.get(A).ops[0], status: 'Completed' }];
      await pause(app);
      await app.advance(60_000);
      await waitFor(() => starts(b).length === 2, 'second step');
      assertEqual([starts(b)[1].domain, starts(b)[1].token], [A, `tok-${A}`], 'second step store');
      assertEqual(new URL(page.url()).pathname, '/import', 'no navigation after the switch');
    },
  },
  {
    name: 'import: a product updated from its product row alone has its store variant looked up first; a failed lookup plans nothing',
    async fn(t) {
      const b = importBackend();
      const WAX = 'gid://shopify/Product/8002';
      const text = [
        'title,sku,price,TYPE,ORDER,id,COMMAND',
        'Board,,450.0,PRODUCT,,gid://shopify/Product/8001,',
        ',LB-9,450.00,PRODUCT_VARIANT,1,gid://shopify/ProductVariant/9001,',
        `Wax,WAX-1,7.00,PRODUCT,,${WAX},UPDATE`,
        'Fin,FIN-1,20.00,PRODUCT,,,CREATE',
      ].join('\n');
      let fail = true;
      b.override('resolve_product_variants', ({ productGids }) => {
        if (fail) throw 'Could not look up the variants of products 1 to 1 (of 1): Shopify GraphQL error: Throttled';
        return productGids.map((productId) => ({
          productId,
          variantsCount: 1,
          variantIds: ['gid://shopify/ProductVariant/9003'],
        }));
      });
      // The scripted planner upserts the wax only when told its store variant.
      b.override('build_import_plan', ({ productVariants }) =>
        productVariants?.some((p) => p.productId === WAX && p.variantIds[0] === 'gid://shopify/ProductVariant/9003')
          ? productPlan({
              variantDelete: null,
              variantDeleteCount: 0,
              metafields: null,
              metafieldsCount: 0,
              guardWarnings: [],
              actedRowIndices: [2],
            })
          : productPlan({ upsert: null, upsertProductCount: 0, coercionErrors: ['product "Wax": refused'] }),
      );
      const app = await openImport(t, b);
      const { page } = app;
      await pick(page, 'edited.csv', text);
      await page
        .getByTestId('import-plan-error')
        .getByText(
          "Couldn't build the import plan: Could not look up the variants of products 1 to 1 (of 1): Shopify GraphQL error: Throttled",
        )
        .waitFor();
      assertEqual(b.callsOf('build_import_plan').length, 0, 'planner not called without the lookup');
      assert(await applyButton(page).isDisabled(), 'apply disabled');

      fail = false;
      await page.getByRole('button', { name: 'Pick another file' }).click();
      await pick(page, 'edited-again.csv', text);
      await waitFor(async () => (await applyButton(page).textContent()) === 'Apply 1 upsert', 'apply label');
      assertEqual(await page.getByTestId('count-Upsert').textContent(), 'Upsert1create / update', 'upsert card');
      assertEqual(await page.getByTestId('import-coercion-errors').count(), 0, 'no refusal');
      assertEqual(
        b.callsOf('resolve_product_variants').map((c) => [c.args.domain, c.args.productGids]),
        [
          [A, [WAX]],
          [A, [WAX]],
        ],
        'only the product without variant rows is looked up, once per file',
      );
      assertEqual(
        b.callsOf('build_import_plan').at(-1).args.productVariants,
        [{ productId: WAX, variantsCount: 1, variantIds: ['gid://shopify/ProductVariant/9003'] }],
        'the answer handed to the planner',
      );
      assertEqual(await page.getByTestId('import-preview').locator('tbody tr').count(), 1, 'the wax row previewed');
    },
  },
  {
    name: 'import: the image cells of the products a plan writes are matched with their media, looked up after a first plan',
    async fn(t) {
      const b = importBackend();
      const BOARD = 'gid://shopify/Product/8001';
      const text = [
        'title,image1Src,TYPE,ORDER,id,COMMAND',
        `Board,https://cdn.test/board.jpg?v=1,PRODUCT,,${BOARD},`,
        'Wax,https://cdn.test/wax.jpg?v=1,PRODUCT,,gid://shopify/Product/8002,',
        'Fin,https://img.test/fin.png,PRODUCT,,,CREATE',
      ].join('\n');
      const media = [
        {
          id: 'gid://shopify/MediaImage/1',
          mediaContentType: 'IMAGE',
          url: 'https://cdn.test/board.jpg?v=1',
          alt: null,
        },
      ];
      b.override('resolve_product_media', ({ productGids }) => productGids.map((productId) => ({ productId, media })));
      // The scripted planner writes the board and the new fin; without the board's media it cannot place its images.
      b.override('build_import_plan', ({ productMedia }) =>
        productPlan({
          upsertProductCount: 2,
          variantDelete: null,
          variantDeleteCount: 0,
          actedRowIndices: [0, 2],
          guardWarnings: productMedia ? [] : ['product "Board": images not written'],
        }),
      );
      const app = await openImport(t, b);
      const { page } = app;
      await pick(page, 'edited.csv', text);
      await waitFor(
        async () => (await applyButton(page).textContent())?.startsWith('Apply 2 upsert') === true,
        'apply label',
      );
      assertEqual(
        b.callsOf('resolve_product_media').map((c) => [c.args.domain, c.args.productGids]),
        [[A, [BOARD]]],
        'only the existing product written is asked',
      );
      const plans = b.callsOf('build_import_plan').map((c) => c.args.productMedia);
      assertEqual(plans.at(-2), undefined, 'the first plan is built without media');
      assertEqual(plans.at(-1), [{ productId: BOARD, media }], 'the second with the answer');
      assertEqual(await page.getByTestId('import-guard-warnings').count(), 0, 'the first plan is not shown');
    },
  },
  {
    name: 'import: a file of another kind is recognised by its columns and sent to the screen that takes it',
    async fn(t) {
      const b = importBackend();
      const collections =
        'handle,title,descriptionHtml,type,products,TYPE,ORDER,id,HASH,COMMAND\nsummer,Summer,,CUSTOM,tee,COLLECTION,,gid://shopify/Collection/1,h,UPDATE\n';
      const translations =
        "Type,Identification,Field,Locale,Market,Status,Default content,Translated content\nPRODUCT,'1,title,fr,,missing,Tee,\n";
      const app = await openImport(t, b);
      const { page } = app;
      await pick(page, 'collections.csv', collections);
      await page
        .getByTestId('import-intake-error')
        .getByText('This is a collections CSV, not a products one: import it on the Collections screen.')
        .waitFor();
      await pick(page, 'translations.csv', translations);
      await page.getByTestId('import-intake-error').getByText('import it on the Translations screen.').waitFor();
      assertEqual(await applyButton(page).count(), 0, 'apply button for a file of another kind');
      await page.getByRole('button', { name: 'Collections' }).first().click();
      await page.getByTestId('import-drop-zone').waitFor();
      await pick(page, 'products.csv', PRODUCT_CSV);
      await page
        .getByTestId('import-intake-error')
        .getByText('This is a products CSV, not a collections one: import it on the Import screen.')
        .waitFor();
      assertEqual(
        b.callsOf('build_import_plan').length + b.callsOf('build_collection_import_plan').length,
        0,
        'plans built',
      );
    },
  },
  {
    name: 'import: a stray quote refuses the file with its line, and nothing is planned',
    async fn(t) {
      const b = importBackend();
      const app = await openImport(t, b);
      const { page } = app;
      const text =
        'title,TYPE,id,COMMAND\nTee,PRODUCT,gid://shopify/Product/1,\n5" pipe,PRODUCT,gid://shopify/Product/2,\nCap,PRODUCT,gid://shopify/Product/3,\n';
      await pick(page, 'broken.csv', text);
      await page.getByTestId('import-intake-error').getByText('line 3 (row 2)').waitFor();
      assertEqual(await applyButton(page).count(), 0, 'no apply button');
      assertEqual(b.callsOf('build_import_plan').length, 0, 'no plan');
      // The missing id header is refused with its own message; a fixed file is then accepted.
      await pick(page, 'noid.csv', 'ID,title\n1,a');
      await page.getByTestId('import-intake-error').getByText('CSV is missing the `id` column.').waitFor();
      await pick(page, 'fixed.csv', text.replace('5" pipe', '"5"" pipe"'));
      await page.getByTestId('import-file-bar').getByText('3 rows').waitFor();
    },
  },
  {
    name: 'import: a failed metaobject type is named on the labels card; a failed plan build disables Apply',
    async fn(t) {
      const b = importBackend({ scopes: ['read_products'] });
      b.override('list_metaobject_definitions', () => [
        { id: '1', type: 'colour', name: 'Colour', metaobjectsCount: 1 },
        { id: '2', type: 'fabric', name: 'Fabric', metaobjectsCount: 1 },
      ]);
      b.override('fetch_metaobjects', ({ typeName }) => {
        if (typeName === 'fabric') throw 'Shopify API error: access denied';
        return [{ id: 'gid://shopify/Metaobject/1', handle: 'red', displayName: 'Red', type: 'colour' }];
      });
      b.override('resolve_taxonomy_categories', () => {
        throw 'Shopify API error: throttled';
      });
      const app = await openImport(t, b);
      const { page } = app;
      await page.getByTestId('labels-failed-types').getByText('fabric').waitFor();
      await page.getByTestId('scope-read-metaobjects').waitFor();
      await pick(
        page,
        'edited.csv',
        'title,category,image1Src,TYPE,id,COMMAND\nTee,Apparel,https://x/1.png,PRODUCT,gid://shopify/Product/1,\n',
      );
      await page.getByTestId('scope-write-products').getByText('This CSV includes image columns').waitFor();
      await page
        .getByTestId('import-plan-error')
        .getByText("Couldn't build the import plan: Shopify API error: throttled")
        .waitFor();
      assert(await applyButton(page).isDisabled(), 'apply disabled');
      assertEqual(await applyButton(page).textContent(), 'Apply', 'apply label without plan');
      assertEqual(b.callsOf('build_import_plan').length, 0, 'planner not called');
    },
  },
  {
    name: 'collections import: handles resolved, create → update → delete chained with the collections kind',
    async fn(t) {
      const b = importBackend();
      b.override('build_collection_import_plan', () => ({
        create: part('create', 1),
        update: part('update', 2),
        delete: part('delete', 1),
        createCount: 1,
        updateCount: 2,
        deleteCount: 1,
        skippedRows: 0,
        skippedUnchangedRows: 0,
        unknownMetafields: [],
        coercionErrors: [],
        guardWarnings: [],
        actedRowIndices: [0, 1, 2, 3],
        notices: [],
      }));
      const app = await openImport(t, b, '/collections');
      const { page } = app;
      const csv = [
        'title,products,TYPE,id,COMMAND',
        'New,"summer-tee,gid://shopify/Product/5",COLLECTION,,CREATE',
        'Old,"summer-tee\tsocks",COLLECTION,gid://shopify/Collection/1,',
        'Also,,COLLECTION,gid://shopify/Collection/2,UPDATE',
        'Gone,,COLLECTION,gid://shopify/Collection/3,DELETE',
      ].join('\n');
      await pick(page, 'collections.csv', csv);
      await waitFor(
        async () => (await applyButton(page).textContent()) === 'Apply 1 create · 2 updates · 1 delete',
        'apply label',
      );
      assertEqual(
        b.callsOf('resolve_product_handles').map((c) => c.args.handles),
        [['summer-tee', 'socks']],
        'handles asked once',
      );
      const sent = b.callsOf('build_collection_import_plan').at(-1).args;
      assertEqual(
        sent.productHandles.map((h) => h.handle),
        ['summer-tee', 'socks'],
        'resolutions sent',
      );
      await page.getByTestId('import-delete-alert').getByText('permanently deleted').waitFor();
      await applied(app);
      assertEqual(starts(b)[0].meta, { kind: 'collections_import', label: 'Create collections' }, 'first step');
      await completeStep(app, b, 100);
      assertEqual(
        starts(b)[1].meta,
        { kind: 'collections_import', label: 'Update collections' },
        'follow-on keeps the kind',
      );
      await completeStep(app, b, 101);
      assertEqual(starts(b)[2].meta.label, 'Delete collections', 'deletes last');
    },
  },
  {
    name: "collections import: the store's members are read first; adds and removes are shown and sent once the last step completes",
    async fn(t) {
      const b = importBackend();
      b.override('read_collection_members', ({ collectionIds }) =>
        collectionIds.map((collectionId) => ({
          collectionId,
          productIds: ['gid://shopify/Product/7', 'gid://shopify/Product/8'],
        })),
      );
      const membership = [
        {
          id: 'gid://shopify/Collection/1',
          handle: 'old',
          add: ['gid://shopify/Product/100'],
          remove: ['gid://shopify/Product/7', 'gid://shopify/Product/8'],
        },
        { id: 'gid://shopify/Collection/2', handle: 'also', add: [], remove: [] },
      ];
      b.override('build_collection_import_plan', () => collectionPlan({ membership }));
      const app = await openImport(t, b, '/collections');
      const { page } = app;
      const csv = [
        'title,products,TYPE,id,COMMAND',
        'Old,summer-tee,COLLECTION,gid://shopify/Collection/1,',
        'Also,,COLLECTION,gid://shopify/Collection/2,UPDATE',
        'New,,COLLECTION,,CREATE',
      ].join('\n');
      await pick(page, 'collections.csv', csv);
      await waitFor(
        async () => (await applyButton(page).textContent()) === 'Apply 0 creates · 1 update · 3 membership',
        'apply label',
      );
      assertEqual(
        b.callsOf('read_collection_members').map((c) => c.args.collectionIds),
        [['gid://shopify/Collection/1', 'gid://shopify/Collection/2']],
        'members read once for the existing ids',
      );
      const sent = b.callsOf('build_collection_import_plan').at(-1).args;
      assertEqual(
        sent.collectionMembers.map((m) => m.collectionId),
        ['gid://shopify/Collection/1', 'gid://shopify/Collection/2'],
        'members sent',
      );
      const rows = page.getByTestId('import-membership').getByTestId('membership-row');
      assertEqual(await rows.count(), 1, 'only changed collections listed');
      assertEqual(await rows.first().getByTestId('membership-add').textContent(), '+1 product', 'adds shown');
      assertEqual(await rows.first().getByTestId('membership-remove').textContent(), '−2 products', 'removes shown');
      await applied(app);
      assertEqual(b.callsOf('apply_collection_membership').length, 0, 'membership waits for the bulk step');
      setStatus(b, A, 100, 'Completed');
      await app.advance(10_000);
      await waitFor(() => b.callsOf('apply_collection_membership').length === 1, 'membership call');
      const call = b.callsOf('apply_collection_membership')[0].args;
      assertEqual(Object.keys(call).sort(), ['domain', 'membership', 'token'], 'membership argument names');
      assertEqual(call.domain, A, 'membership store');
      assertEqual(call.token, starts(b)[0].token, 'membership token');
      assertEqual(call.membership, [membership[0]], 'only the changed collection is sent');
      assertEqual(starts(b).length, 1, 'no further bulk step');
    },
  },
  {
    name: 'collections import: a dropped file counts only its first; all rows unchanged keeps Apply disabled with an empty preview',
    async fn(t) {
      const b = importBackend();
      b.override('build_collection_import_plan', () => ({
        create: null,
        update: null,
        delete: null,
        createCount: 0,
        updateCount: 0,
        deleteCount: 0,
        skippedRows: 0,
        skippedUnchangedRows: 2,
        unknownMetafields: [],
        coercionErrors: [],
        guardWarnings: [],
        actedRowIndices: [],
        notices: [],
      }));
      const app = await openImport(t, b, '/collections');
      const { page } = app;
      await page.evaluate(() => {
        const dt = new DataTransfer();
        dt.items.add(
          new File(
            [
              'title,TYPE,id,HASH,COMMAND\nA,COLLECTION,gid://shopify/Collection/1,h1,\nB,COLLECTION,gid://shopify/Collection/2,h2,\n',
            ],
            'first.csv',
            { type: 'text/csv' },
          ),
        );
        dt.items.add(new File(['id\n1\n2\n3\n'], 'second.csv', { type: 'text/csv' }));
        const zone = document.querySelector('[data-testid="import-drop-zone"]');
        zone.dispatchEvent(new DragEvent('dragover', { dataTransfer: dt, bubbles: true, cancelable: true }));
        zone.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
      });
      await page.getByTestId('import-file-bar').getByText('first.csv').waitFor();
      await page.getByTestId('count-Unchanged').getByText('2').waitFor();
      assertEqual(await applyButton(page).textContent(), 'Apply 0 creates · 0 updates', 'apply label');
      assert(await applyButton(page).isDisabled(), 'apply disabled');
      assertEqual(await page.getByTestId('import-preview').locator('tbody tr').count(), 0, 'empty preview');
      assertEqual(b.callsOf('resolve_product_handles').length, 0, 'no handle lookup without a products column');
    },
  },
  {
    name: 'collections import: a failed handle lookup fails the plan build and keeps Apply disabled',
    async fn(t) {
      const b = importBackend();
      b.override('resolve_product_handles', () => {
        throw 'Could not look up product handle "socks": Shopify API error: throttled';
      });
      b.override('build_collection_import_plan', () => {
        throw 'planner must not run';
      });
      const app = await openImport(t, b, '/collections');
      const { page } = app;
      await pick(
        page,
        'collections.csv',
        'title,products,TYPE,id,COMMAND\nOld,socks,COLLECTION,gid://shopify/Collection/1,\n',
      );
      await page.getByTestId('import-plan-error').getByText('Could not look up product handle "socks"').waitFor();
      assert(await applyButton(page).isDisabled(), 'apply disabled');
      assertEqual(b.callsOf('build_collection_import_plan').length, 0, 'planner not called');
    },
  },
];
