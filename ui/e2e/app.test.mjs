// Browser tests of the built interface: start-up, guards, polling, the job
// watcher's notifications, store switching and the look settings.
import { bulkOp, FakeBackend, TOKEN_401 } from './backend.mjs';
import { assert, assertEqual, cutWithoutHoverText, sleep, waitFor } from './lib.mjs';

const A = 'alpha.myshopify.com';
const B = 'bravo.myshopify.com';

/** A backend with the given stores connected and `current` open. */
function seeded(stores, current) {
  const b = new FakeBackend();
  for (const [domain, opts] of stores) b.addShop(domain, opts);
  if (current) b.setFile({ ...b.file, currentStoreId: current });
  return b;
}

/** Tokens reach neither the settings file nor the console. */
function assertNoTokenLeak(b, app) {
  const file = JSON.stringify(b.file);
  assert(!file.includes('"token"'), `settings file holds a token member: ${file}`);
  for (const shop of b.shops.values()) {
    assert(!file.includes(shop.token), 'settings file holds a token value');
    const line = app.consoleLines.find((l) => l.includes(shop.token));
    assert(!line, `console shows a token: ${line}`);
  }
}

const path = (app) => new URL(app.page.url()).pathname;

async function openSwitcher(page) {
  await page.getByTestId('store-switcher').click();
  await page.getByText('Your stores').waitFor();
}

async function switchTo(page, name) {
  await openSwitcher(page);
  await page.getByRole('menuitem', { name: new RegExp(name) }).click();
}

export default [
  {
    name: 'the start-up card is in the page before its first frame and gives way once settings are read',
    async fn(t) {
      const b = seeded([[A]], A);
      const gate = b.gate('plugin:store|load');
      const app = await t.openUnloaded(b);
      await app.page.addInitScript(() => {
        document.addEventListener('DOMContentLoaded', () => {
          window.__cardAtDomReady = document.querySelector('[data-testid="loading-card"]') !== null;
        });
      });
      await app.goto('/');
      assert(await app.page.evaluate(() => window.__cardAtDomReady), 'loading card missing at DOMContentLoaded');
      await app.page.getByText('Loading…').waitFor();
      await gate.arrived;
      gate.release();
      await app.page.waitForURL('**/dashboard');
      await app.page.getByRole('heading', { name: 'Dashboard' }).waitFor();
      assert((await app.page.getByTestId('loading-card').count()) === 0, 'loading card still shown');
    },
  },
  {
    name: 'the page posts only commands the native side serves, also seconds after it opened',
    async fn(t) {
      const b = seeded([[A]], A);
      const app = await t.open(b, '/dashboard');
      await app.page.getByRole('heading', { name: 'Dashboard' }).waitFor();
      await app.pause();
      await app.advance(5_000);
      await waitFor(() => b.callsOf('get_bulk_operations').length >= 1, 'first job fetch');
      assertEqual(b.unknown, [], 'commands no native side answers');
    },
  },
  {
    name: 'without stores the connect form shows, no token read is sent, and working routes lead to /auth',
    async fn(t) {
      const b = new FakeBackend();
      const app = await t.open(b, '/settings');
      await app.page.waitForURL('**/auth');
      await app.page.getByTestId('connect-form').waitFor();
      assertEqual(b.callsOf('load_all_tokens').length, 0, 'load_all_tokens calls');
      await app.goto('/history');
      await app.page.waitForURL('**/auth');
      assertEqual(b.callsOf('verify_store').length, 0, 'verify_store calls');
    },
  },
  {
    name: 'a stale current id with two stores opens the picker and is deleted from the file',
    async fn(t) {
      const b = seeded([[A], [B]], 'gone.myshopify.com');
      const app = await t.open(b, '/');
      await app.page.waitForURL('**/auth');
      await app.page.getByText('Open a store').waitFor();
      await waitFor(() => !('currentStoreId' in b.file), 'currentStoreId deleted');
      await app.page.getByRole('button', { name: /bravo/ }).click();
      await app.page.waitForURL('**/dashboard');
      await waitFor(() => b.file.currentStoreId === B, 'picked store saved as current');
      assertNoTokenLeak(b, app);
    },
  },
  {
    name: 'with a current store "/" and "/auth" lead to /dashboard and a reload keeps the route',
    async fn(t) {
      const b = seeded([[A]], A);
      const app = await t.open(b, '/');
      await app.page.waitForURL('**/dashboard');
      await waitFor(() => b.callsOf('get_bulk_operations').length >= 1, 'first job fetch');
      assertEqual(b.callsOf('verify_store')[0].args, { domain: A, token: `tok-${A}` }, 'verify_store args');
      assertEqual(
        b.callsOf('get_bulk_operations')[0].args,
        { domain: A, token: `tok-${A}` },
        'get_bulk_operations args',
      );
      assertEqual(b.callsOf('load_all_tokens')[0].args, {}, 'load_all_tokens args');
      await app.goto('/auth');
      await app.page.waitForURL('**/dashboard');
      await app.goto('/settings');
      await app.page.getByRole('heading', { name: 'Settings' }).waitFor();
      await app.page.reload();
      await app.page.getByRole('heading', { name: 'Settings' }).waitFor();
      assertEqual(path(app), '/settings', 'route after reload');
      assertNoTokenLeak(b, app);
    },
  },
  {
    name: 'a refresh rejected with the 401 text disconnects, an unreachable host holding "401" does not, and a reload reopens the store',
    async fn(t) {
      const b = seeded([[A]], A);
      const app = await t.open(b, '/dashboard');
      await app.page.getByTestId('status-bar').waitFor();
      await waitFor(() => b.callsOf('verify_store').length === 1, 'first refresh');
      await app.pause();

      b.override('verify_store', () => {
        throw "Invalid store domain (hostname not found): 'shop401-403.myshopify.com'. Please check the domain name.";
      });
      b.override('get_bulk_operations', () => {
        throw TOKEN_401;
      });
      await app.advance(60_000);
      await waitFor(() => b.callsOf('verify_store').length === 2, 'second refresh');
      await waitFor(() => b.callsOf('get_bulk_operations').length === 2, 'second fetch');
      await sleep(200);
      assertEqual(path(app), '/dashboard', 'route after an unreachable host');

      b.override('verify_store', () => {
        throw TOKEN_401;
      });
      await app.advance(60_000);
      await app.page.waitForURL('**/auth');
      await app.page.getByTestId('connect-form').waitFor();
      assertEqual(b.file.currentStoreId, A, 'currentStoreId after a disconnect');

      b.overrides.clear();
      await app.page.reload();
      await app.page.waitForURL('**/dashboard');
      await app.page.getByTestId('status-bar').waitFor();
      assertNoTokenLeak(b, app);
    },
  },
  {
    name: 'a late profile answer of the previous store is dropped after a switch',
    async fn(t) {
      const b = seeded(
        [
          [A, { details: { name: 'Alpha' } }],
          [B, { details: { name: 'Bravo', products: '77' } }],
        ],
        A,
      );
      const lateVerify = b.gate('verify_store', (a) => a.domain === A);
      const lateJobs = b.gate('get_bulk_operations', (a) => a.domain === A);
      b.shops.get(A).ops = [bulkOp(1, { status: 'Completed' })];
      const app = await t.open(b, '/dashboard');
      await lateVerify.arrived;
      await lateJobs.arrived;
      await switchTo(app.page, 'Bravo');
      await app.page.getByText('77 products').first().waitFor();
      await waitFor(() => b.callsOf('get_bulk_operations').some((c) => c.args.domain === B), 'fetch for Bravo');

      // Alpha changed meanwhile; its answers arrive only now.
      Object.assign(b.shops.get(A).details, { name: 'Alpha renamed', products: '999' });
      b.shops.get(A).ops = [bulkOp(1, { status: 'Completed' }), bulkOp(2, { status: 'Completed' })];
      lateVerify.release();
      lateJobs.release();
      await sleep(300);

      await app.page.getByTestId('status-bar').getByText('77 products').waitFor();
      const switcher = await app.page.getByTestId('store-switcher').innerText();
      assert(switcher.includes('Bravo') && !switcher.includes('Alpha'), `switcher shows ${switcher}`);
      const stored = b.file.stores;
      const bravo = stored.find((s) => s.id === B);
      assertEqual([bravo.name, bravo.domain, bravo.products], ['Bravo', B, '77'], 'Bravo record');
      const alpha = stored.find((s) => s.id === A);
      assertEqual(alpha.products, '1,204', 'Alpha record keeps what it had');
      assertEqual(b.notifications, [], 'notifications');
      assertNoTokenLeak(b, app);
    },
  },
  {
    name: 'a late rejected-token answer of the previous store does not disconnect the new one',
    async fn(t) {
      const b = seeded(
        [
          [A, { details: { name: 'Alpha' } }],
          [B, { details: { name: 'Bravo' } }],
        ],
        A,
      );
      const lateVerify = b.gate('verify_store', (a) => a.domain === A);
      const app = await t.open(b, '/dashboard');
      await lateVerify.arrived;
      await switchTo(app.page, 'Bravo');
      await waitFor(() => b.callsOf('verify_store').some((c) => c.args.domain === B), 'refresh of Bravo');
      lateVerify.release({ ok: false, error: TOKEN_401 });
      await sleep(300);
      assertEqual(path(app), '/dashboard', 'route');
      await app.page.getByTestId('status-bar').waitFor();
      assertEqual(b.file.currentStoreId, B, 'current store in the file');
    },
  },
  {
    name: "after a switch the history shows none of the previous store's operations, also when its list arrives late",
    async fn(t) {
      const b = seeded(
        [
          [A, { details: { name: 'Alpha' } }],
          [B, { details: { name: 'Bravo' } }],
        ],
        A,
      );
      b.shops.get(A).ops = [bulkOp(1)];
      b.shops.get(B).ops = [bulkOp(2)];
      const app = await t.open(b, '/history');
      const { page } = app;
      const rows = () =>
        page.locator('tr[data-job-id]').evaluateAll((els) => els.map((e) => e.dataset.jobId.split('/').pop()));
      await page.locator('tr[data-job-id="gid://shopify/BulkOperation/1"]').waitFor();

      const bravoList = b.gate('get_bulk_operations', (a) => a.domain === B);
      await switchTo(page, 'Bravo');
      await bravoList.arrived;
      // Bravo's list is on its way: none of Alpha's rows, and no claim that Bravo has none.
      await page.getByText('Loading jobs…').waitFor();
      assertEqual(await rows(), [], 'rows before Bravo answers');
      bravoList.release();
      await page.locator('tr[data-job-id="gid://shopify/BulkOperation/2"]').waitFor();

      // Back to Alpha, whose answer is held and then arrives after leaving it again.
      const alphaList = b.gate('get_bulk_operations', (a) => a.domain === A);
      await switchTo(page, 'Alpha');
      await alphaList.arrived;
      await page.locator('tr[data-job-id="gid://shopify/BulkOperation/1"]').waitFor();
      assertEqual(await rows(), ['1'], 'Alpha shows its own earlier list while its answer is held');
      await switchTo(page, 'Bravo');
      await page.locator('tr[data-job-id="gid://shopify/BulkOperation/2"]').waitFor();
      b.shops.get(A).ops = [bulkOp(3), bulkOp(1)];
      alphaList.release();
      await waitFor(
        () => b.callsOf('get_bulk_operations').filter((c) => c.args.domain === B).length === 2,
        'second fetch of Bravo',
      );
      await sleep(300);
      assertEqual(await rows(), ['2'], 'rows under Bravo after the late Alpha list');
    },
  },
  {
    name: 'finished operations at start are silent, a transition is announced once, Expired is not, and the period follows active jobs',
    async fn(t) {
      const b = seeded([[A]], A);
      const shop = b.shops.get(A);
      shop.ops = [
        bulkOp(6, { type: 'Import', status: 'Running', count: '—' }),
        bulkOp(5, { status: 'Running', count: '—' }),
        bulkOp(4, { status: 'Running', count: '—' }),
        bulkOp(3),
        bulkOp(2, { status: 'Failed' }),
        bulkOp(1, { status: 'Cancelled' }),
      ];
      const app = await t.open(b, '/history');
      await app.page.getByRole('heading', { name: 'History' }).waitFor();
      // The first list has active jobs, which rebuilds the timer with an
      // immediate fetch.
      await waitFor(() => b.callsOf('get_bulk_operations').length === 2, 'fetches at start');
      await app.pause();
      await sleep(100);
      assertEqual(b.notifications, [], 'notifications at start');

      shop.ops[0] = bulkOp(6, { type: 'Import', status: 'Failed', count: '—' });
      shop.ops[2] = bulkOp(4, { status: 'Expired', count: '—' });
      await app.advance(10_000);
      await waitFor(() => b.notifications.length === 1, 'failed import announced');
      assertEqual(b.notifications[0], { title: 'Import failed', body: 'Bulk Operation #6' }, 'import failure');

      shop.ops[1] = bulkOp(5, { status: 'Completed', count: '42 objects' });
      await app.advance(10_000);
      await waitFor(() => b.notifications.length === 2, 'finished export announced');
      assertEqual(
        b.notifications[1],
        { title: 'Export finished', body: 'Bulk Operation #5 · 42 objects' },
        'export end',
      );

      // Nothing is active any more: one immediate fetch, then every 60 s.
      await waitFor(() => b.callsOf('get_bulk_operations').length === 5, 'fetch on leaving the fast period');
      await app.advance(10_000);
      await sleep(150);
      assertEqual(b.callsOf('get_bulk_operations').length, 5, 'no fetch 10 s into the slow period');
      await app.advance(50_000);
      await waitFor(() => b.callsOf('get_bulk_operations').length === 6, 'fetch at 60 s');
      assertEqual(b.notifications.length, 2, 'no repeated announcement');
      assertEqual(b.callsOf('plugin:notification|is_permission_granted').length, 1, 'permission asked once');
    },
  },
  {
    name: 'with the notification permission refused nothing is shown, logged or asked again',
    async fn(t) {
      const b = seeded([[A]], A);
      b.permission = false;
      const shop = b.shops.get(A);
      shop.ops = [bulkOp(2, { status: 'Running' }), bulkOp(1, { status: 'Running' })];
      const app = await t.open(b, '/dashboard');
      await waitFor(() => b.callsOf('get_bulk_operations').length === 2, 'fetches at start');
      await app.pause();
      shop.ops[0] = bulkOp(2, { status: 'Completed' });
      await app.advance(10_000);
      await waitFor(() => b.callsOf('plugin:notification|request_permission').length === 1, 'permission requested');
      shop.ops[1] = bulkOp(1, { status: 'Completed' });
      await app.advance(10_000);
      await waitFor(() => b.callsOf('get_bulk_operations').length >= 4, 'later fetch');
      await sleep(150);
      assertEqual(b.callsOf('plugin:notification|notify').length, 0, 'notifications shown');
      assertEqual(b.callsOf('plugin:notification|is_permission_granted').length, 1, 'permission queries');
      assertEqual(b.callsOf('plugin:notification|request_permission').length, 1, 'permission requests');
      assert(!app.consoleLines.some((l) => l.includes('[notify]')), 'notify logged something');
    },
  },
  {
    name: 'switching to a store with finished operations announces none of them',
    async fn(t) {
      const b = seeded(
        [
          [A, { details: { name: 'Alpha' } }],
          [B, { details: { name: 'Bravo' } }],
        ],
        A,
      );
      b.shops.get(B).ops = [
        bulkOp(11, { status: 'Running', count: '—' }),
        bulkOp(10),
        bulkOp(9, { status: 'Failed' }),
        bulkOp(8, { status: 'Cancelled' }),
        bulkOp(7, { type: 'Import' }),
      ];
      const app = await t.open(b, '/dashboard');
      await waitFor(() => b.callsOf('get_bulk_operations').length === 1, 'first fetch');
      await switchTo(app.page, 'Bravo');
      await waitFor(
        () => b.callsOf('get_bulk_operations').filter((c) => c.args.domain === B).length === 2,
        'fetches of Bravo',
      );
      await app.pause();
      await sleep(150);
      assertEqual(b.notifications, [], 'notifications after the switch');
      b.shops.get(B).ops[0] = bulkOp(11, { status: 'Completed', count: '5 objects' });
      await app.advance(10_000);
      await waitFor(() => b.notifications.length === 1, 'announcement');
      assertEqual(
        b.notifications,
        [{ title: 'Export finished', body: 'Bulk Operation #11 · 5 objects' }],
        'notifications',
      );
    },
  },
  {
    name: 'theme, accent and density apply at once, are saved, and win over the system preference after a reload',
    async fn(t) {
      const b = seeded([[A]], A);
      const app = await t.open(b, '/settings');
      const { page } = app;
      await page.getByRole('heading', { name: 'Settings' }).waitFor();
      const isDark = () => page.evaluate(() => document.documentElement.classList.contains('dark'));
      const primary = () => page.getByTestId('app-layout').evaluate((el) => el.style.getPropertyValue('--primary'));
      const fontSize = () => page.getByTestId('app-layout').evaluate((el) => getComputedStyle(el).fontSize);
      assertEqual(await isDark(), false, 'dark at start with a light system preference');

      await page.getByRole('button', { name: 'Rose' }).click();
      assertEqual(await primary(), 'oklch(0.58 0.22 15)', 'rose in the light theme');
      await page.getByRole('button', { name: 'Dark', exact: true }).click();
      assertEqual(await isDark(), true, 'dark after choosing Dark');
      assertEqual(await primary(), 'oklch(0.70 0.18 15)', 'rose in the dark theme');
      assertEqual(await fontSize(), '13px', 'compact text');
      await page.getByRole('button', { name: 'Comfortable' }).click();
      assertEqual(await fontSize(), '14px', 'comfortable text');
      await waitFor(
        () => b.file.theme === 'dark' && b.file.accent === 'rose' && b.file.density === 'comfortable',
        'saved look',
      );

      await page.reload();
      await page.getByRole('heading', { name: 'Settings' }).waitFor();
      assertEqual(await isDark(), true, 'dark after reload');
      assertEqual(await primary(), 'oklch(0.70 0.18 15)', 'accent after reload');
      assertEqual(await fontSize(), '14px', 'density after reload');

      // A stored "light" beats a dark system preference; no stored theme follows it.
      const dark = await t.open(seeded([[A]], A), '/settings', { colorScheme: 'dark' });
      await dark.page.getByRole('heading', { name: 'Settings' }).waitFor();
      assertEqual(
        await dark.page.evaluate(() => document.documentElement.classList.contains('dark')),
        true,
        'system dark',
      );
      const light = seeded([[A]], A);
      light.setFile({ ...light.file, theme: 'light', accent: 'teal', density: 'roomy' });
      const lit = await t.open(light, '/settings', { colorScheme: 'dark' });
      await lit.page.getByRole('heading', { name: 'Settings' }).waitFor();
      assertEqual(
        await lit.page.evaluate(() => document.documentElement.classList.contains('dark')),
        false,
        'stored light',
      );
      const layout = lit.page.getByTestId('app-layout');
      assertEqual(
        await layout.evaluate((el) => el.style.getPropertyValue('--primary')),
        'oklch(0.55 0.22 295)',
        'unknown accent',
      );
      assertEqual(await layout.evaluate((el) => getComputedStyle(el).fontSize), '13px', 'unknown density');
    },
  },
  {
    name: 'when the stored list cannot be read, connecting a store fails and nothing is written',
    async fn(t) {
      const b = seeded([[A]], A);
      b.addShop('newshop.myshopify.com', { token: 'tok-new', record: false });
      const before = JSON.stringify(b.file);
      const get = b.run.bind(b);
      b.override('plugin:store|get', (args) => {
        if (args.key === 'stores') throw 'settings file unreadable';
        return get('plugin:store|get', args);
      });
      const app = await t.open(b, '/');
      const { page } = app;
      await page.getByTestId('connect-form').waitFor();
      await page.getByLabel('Store domain').fill('  NewShop ');
      await page.getByRole('button', { name: 'Advanced: paste Admin API token instead' }).click();
      await page.getByLabel('Admin API access token').fill(' tok-new ');
      await page.getByRole('button', { name: 'Connect with token' }).click();
      await page.getByText('Connection failed').waitFor();
      await page.getByText('settings file unreadable').waitFor();
      assertEqual(
        b.callsOf('verify_store').at(-1).args,
        { domain: 'newshop.myshopify.com', token: 'tok-new' },
        'verified address and token',
      );
      assertEqual(b.callsOf('save_token').length, 0, 'save_token calls');
      assertEqual(JSON.stringify(b.file), before, 'settings file');
      assertNoTokenLeak(b, app);
    },
  },
  {
    name: 'when the stored list cannot be read, removing a store changes nothing',
    async fn(t) {
      const b = seeded(
        [
          [A, { details: { name: 'Alpha' } }],
          [B, { details: { name: 'Bravo' } }],
        ],
        A,
      );
      const app = await t.open(b, '/dashboard');
      const { page } = app;
      await openSwitcher(page);
      await page.getByRole('menuitem', { name: 'Manage stores…' }).click();
      await page.getByText('2 stores connected').waitFor();
      const get = b.run.bind(b);
      b.override('plugin:store|get', (args) => {
        if (args.key === 'stores') throw 'settings file unreadable';
        return get('plugin:store|get', args);
      });
      const before = JSON.stringify(b.file);
      await page.locator(`[data-store-id="${B}"]`).getByRole('button', { name: 'More actions' }).click();
      await page.getByRole('menuitem', { name: 'Remove' }).click();
      await page.getByRole('alertdialog').getByRole('button', { name: 'Remove', exact: true }).click();
      await waitFor(() => app.consoleLines.some((l) => l.includes('nothing removed')), 'removal refused');
      assertEqual(JSON.stringify(b.file), before, 'settings file');
      assertEqual(b.callsOf('delete_token').length, 0, 'delete_token calls');
      assertEqual(Object.keys(b.tokens).sort(), [A, B], 'tokens kept');
      await page.getByText('2 stores connected').waitFor();

      // The next refresh writes the list back whole.
      await app.pause();
      b.overrides.clear();
      const refreshes = b.callsOf('verify_store').length;
      await app.advance(60_000);
      await waitFor(() => b.callsOf('verify_store').length > refreshes, 'next refresh');
      await waitFor(
        () => b.callsOf('plugin:store|save').length > 0 && b.file.stores.length === 2,
        'list after refresh',
      );
      await sleep(100);
      assertEqual(
        b.file.stores.map((s) => s.id),
        [A, B],
        'records after the next refresh',
      );
    },
  },
  {
    name: 'the manage-stores dialog reauthenticates a store in place and removes the current one',
    async fn(t) {
      const b = seeded(
        [
          [A, { details: { name: 'Alpha' } }],
          [B, { details: { name: 'Bravo', primaryDomain: 'bravo.example' } }],
        ],
        A,
      );
      const app = await t.open(b, '/dashboard');
      const { page } = app;
      const manage = async () => {
        await openSwitcher(page);
        await page.getByRole('menuitem', { name: 'Manage stores…' }).click();
        await page.getByText('2 stores connected').waitFor();
      };
      await manage();
      await page.locator(`[data-store-id="${B}"]`).getByRole('button', { name: 'More actions' }).click();
      await page.getByRole('menuitem', { name: 'Reauthenticate' }).click();
      await page.waitForURL('**/auth');
      await page.getByText('Reauthenticate store').waitFor();
      assertEqual(await page.getByLabel('Store domain').inputValue(), 'bravo.example', 'prefilled address');

      b.shops.get(B).token = 'tok-fresh';
      await page.getByLabel('Store domain').fill(B);
      await page.getByLabel('Admin API access token').fill('tok-fresh');
      await page.getByRole('button', { name: 'Connect with token' }).click();
      await page.waitForURL('**/dashboard');
      assertEqual(b.callsOf('save_token').at(-1).args, { storeId: B, token: 'tok-fresh' }, 'saved token');
      await waitFor(() => b.file.currentStoreId === B, 'reconnected store current');
      assertEqual(
        b.file.stores.map((s) => s.id),
        [A, B],
        'records after reconnecting',
      );

      await manage();
      // Removal asks first: Cancel keeps the store and its token.
      const removeB = async () => {
        await page.locator(`[data-store-id="${B}"]`).getByRole('button', { name: 'More actions' }).click();
        await page.getByRole('menuitem', { name: 'Remove' }).click();
        const ask = page.getByRole('alertdialog');
        await ask.getByText('Remove this store?').waitFor();
        await ask.getByText('bravo.example').waitFor();
        return ask;
      };
      await (await removeB()).getByRole('button', { name: 'Cancel' }).click();
      await page.getByRole('alertdialog').waitFor({ state: 'detached' });
      await page.getByText('2 stores connected').waitFor();
      assertEqual(b.callsOf('delete_token').length, 0, 'token deleted before the removal was confirmed');
      assertEqual(
        b.file.stores.map((s) => s.id),
        [A, B],
        'records after a cancelled removal',
      );
      await (await removeB()).getByRole('button', { name: 'Remove', exact: true }).click();
      await page.waitForURL('**/auth');
      await waitFor(() => b.file.currentStoreId === A, 'first remaining store current in the file');
      assertEqual(
        b.file.stores.map((s) => s.id),
        [A],
        'records after removal',
      );
      assertEqual(b.callsOf('delete_token').at(-1).args, { storeId: B }, 'deleted token');
      assertNoTokenLeak(b, app);
    },
  },
  {
    name: '"Connect a store" leaves the working area for the connect form and keeps the record',
    async fn(t) {
      const b = seeded([[A, { details: { name: 'Alpha' } }]], A);
      const app = await t.open(b, '/history');
      await openSwitcher(app.page);
      await app.page.getByRole('menuitem', { name: 'Connect a store' }).click();
      await app.page.waitForURL('**/auth');
      await app.page.getByTestId('connect-form').waitFor();
      assertEqual(
        b.file.stores.map((s) => s.id),
        [A],
        'records',
      );
      assertEqual(b.file.currentStoreId, A, 'current id in the file');
      await app.page.getByRole('button', { name: 'Your stores' }).click();
      await app.page.getByText('Open a store').waitFor();
    },
  },
  {
    name: 'the status bar shows the store figures and the token scopes',
    async fn(t) {
      const b = seeded(
        [[A, { details: { variants: '', ownerName: null }, scopes: ['write_products', 'read_products'] }]],
        A,
      );
      const app = await t.open(b, '/dashboard');
      const bar = app.page.getByTestId('status-bar');
      await bar.getByText('Scopes: 2').waitFor();
      const text = await bar.innerText();
      for (const part of ['1,204 products', '— variants', 'EUR', 'Plan: Basic', 'Admin API 2026-04', 'just now']) {
        assert(text.includes(part), `status bar lacks ${part}: ${text}`);
      }
      assert(!text.includes('Owner:'), 'owner shown without a name');
      await bar.getByText('Scopes: 2').click();
      await app.page.getByText('2 total').waitFor();
      const badges = await app.page
        .locator('[data-slot="scope-badge"]')
        .evaluateAll((els) => els.map((e) => [e.textContent, e.dataset.write]));
      assertEqual(
        badges,
        [
          ['read_products', 'false'],
          ['write_products', 'true'],
        ],
        'scope badges',
      );
      assertEqual(b.callsOf('get_access_scopes')[0].args, { domain: A, token: `tok-${A}` }, 'scope read');
    },
  },
  {
    name: 'Ctrl+B collapses and expands the sidebar, rewriting its cookie, and the collapsed menu shows tooltips',
    async fn(t) {
      const b = seeded([[A]], A);
      const app = await t.open(b, '/dashboard');
      const { page } = app;
      const sidebar = page.locator('[data-slot="sidebar"][data-state]');
      await sidebar.waitFor();
      const cookie = async () => (await app.context.cookies()).find((c) => c.name === 'sidebar_state')?.value;
      assertEqual(await sidebar.getAttribute('data-state'), 'expanded', 'start state');
      assertEqual(await cookie(), undefined, 'cookie before any change');
      await page.keyboard.press('Control+b');
      assertEqual(await sidebar.getAttribute('data-state'), 'collapsed', 'after Ctrl+B');
      assertEqual(await cookie(), 'false', 'cookie when collapsed');
      await page.getByRole('button', { name: 'History' }).hover();
      await page.getByRole('tooltip', { name: 'History' }).waitFor();
      await page.keyboard.press('Control+b');
      assertEqual(await sidebar.getAttribute('data-state'), 'expanded', 'after a second Ctrl+B');
      assertEqual(await cookie(), 'true', 'cookie when expanded');
      // The cookie is never read back: a reload starts expanded again.
      await page.keyboard.press('Control+b');
      await page.reload();
      await sidebar.waitFor();
      assertEqual(await sidebar.getAttribute('data-state'), 'expanded', 'after reload');
    },
  },
  {
    name: 'the store switcher cuts a long store name short but gives it whole on hover and to a screen reader, also folded to icons',
    async fn(t) {
      const name = 'Harbour Surf Company of the Northern Atlantic Coast and Islands';
      const app = await t.open(seeded([[A, { details: { name } }]], A), '/dashboard');
      const { page } = app;
      const switcher = page.getByTestId('store-switcher');
      const shown = await switcher.getByText(name, { exact: true }).evaluate((el) => el.scrollWidth > el.clientWidth);
      assert(shown, 'the name is not cut short: the test needs a longer one');
      const named = async (state) => {
        assertEqual(await switcher.getAttribute('title'), name, `hover text ${state}`);
        assertEqual(await page.getByRole('button', { name }).count(), 1, `the switcher read whole ${state}`);
      };
      await named('in the sidebar');
      await page.keyboard.press('Control+b');
      await page.locator('[data-slot="sidebar"][data-state="collapsed"]').waitFor();
      await named('folded to icons');
    },
  },
  // Each place a store is named, light in a wide window and dark in a narrow one.
  ...[
    ['light', 1024],
    ['dark', 700],
  ].map(([colorScheme, width]) => ({
    name: `long store names and domains (${colorScheme}, ${width} px): wherever one is cut short, its hover text holds it whole`,
    async fn(t) {
      const LONG = 'bravo-and-sons-outdoor-equipment-wholesale-distribution.myshopify.com';
      const stores = [
        [
          LONG,
          {
            details: {
              name: 'Bravo and Sons Outdoor Equipment Wholesale Distribution Europe',
              plan: 'Shopify Plus Partner Sandbox',
            },
          },
        ],
        [A, { details: { name: 'Harbour Surf Company of the Northern Atlantic Coast and Islands Wholesale' } }],
      ];
      const places = [
        ['the store picker', null, '/auth', (page) => page.getByText('Open a store').waitFor()],
        ['the screen', A, '/dashboard', (page) => page.getByRole('heading', { name: 'Dashboard' }).waitFor()],
        [
          'the store menu',
          A,
          '/dashboard',
          async (page) => {
            if (width < 768) await page.getByRole('button', { name: 'Open navigation' }).click();
            await page.getByTestId('store-switcher').click();
            await page.getByText('Your stores').waitFor();
          },
        ],
        [
          'the manage stores dialog',
          A,
          '/dashboard',
          async (page) => {
            if (width < 768) await page.getByRole('button', { name: 'Open navigation' }).click();
            await page.getByTestId('store-switcher').click();
            await page.getByRole('menuitem', { name: 'Manage stores…' }).click();
            await page.getByRole('dialog').waitFor();
          },
        ],
      ];
      let cut = 0;
      for (const [place, current, at, reach] of places) {
        const app = await t.open(seeded(stores, current), at, { colorScheme });
        await app.page.setViewportSize({ width, height: 768 });
        await reach(app.page);
        assertEqual(await cutWithoutHoverText(app.page), [], `${place}: texts cut short without hover text`);
        cut += await app.page.evaluate(
          () => [...document.querySelectorAll('[title]')].filter((el) => el.scrollWidth > el.clientWidth).length,
        );
        await app.close();
      }
      assert(cut > 0, 'nothing was cut short: the test needs longer names');
    },
  })),
];
