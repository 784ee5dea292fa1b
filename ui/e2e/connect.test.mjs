// The connect screens against the scripted bridge: browser connect and
// pasted token, the verification rhythm on the page clock, failures,
// reauthentication, removal from the picker, and what must not linger.
import { bulkOp, FakeBackend, TOKEN_401 } from './backend.mjs';
import { assert, assertEqual, sleep, waitFor } from './lib.mjs';

const A = 'alpha.myshopify.com';
const B = 'bravo.myshopify.com';
const NEW = 'my-shop.myshopify.com';

function seeded(stores, current) {
  const b = new FakeBackend();
  for (const [domain, opts] of stores) b.addShop(domain, opts);
  if (current) b.setFile({ ...b.file, currentStoreId: current });
  return b;
}

/** The browser connect answers for a shop the fake platform knows. */
function bridgeAnswers(b, token) {
  b.override('connect_shopify', ({ shop }) => {
    if (!shop.endsWith('.myshopify.com')) throw `Store domain must end with .myshopify.com: ${shop}`;
    return { shop, accessToken: token, scope: 'read_products,write_products' };
  });
}

const rowStates = (page) =>
  page
    .getByTestId('verify-screen')
    .locator('li')
    .evaluateAll((els) => els.map((e) => e.dataset.state));

const advancedToggle = (page) => page.getByRole('button', { name: /paste Admin API token instead/ });

async function openSwitcher(page) {
  await page.getByTestId('store-switcher').click();
  await page.getByRole('menuitem', { name: 'Manage stores…' }).waitFor();
}

export default [
  {
    name: 'connect: the browser connect is the default and the checklist keeps its rhythm around verify_store',
    async fn(t) {
      const b = new FakeBackend();
      b.addShop(NEW, { token: 'tok-oauth', record: false, details: { name: 'My Shop' } });
      bridgeAnswers(b, 'tok-oauth');
      const browser = b.gate('connect_shopify');
      const app = await t.open(b, '/');
      const { page } = app;
      await page.getByTestId('connect-form').waitFor();
      await page.getByText('Connect your store').waitFor();
      assertEqual(await page.getByLabel('Admin API access token').count(), 0, 'token field shown at first');
      await page.getByLabel('Store domain').fill('  HTTPS://My-Shop/ ');
      const submit = page.getByRole('button', { name: 'Connect via Velmorada' });
      await submit.click();
      const sent = await browser.arrived;
      assertEqual(sent, { shop: NEW }, 'connect_shopify args');
      const waiting = page.getByRole('button', { name: 'Waiting for browser…' });
      await waiting.waitFor();
      assert(await waiting.isDisabled(), 'submit usable while the browser is out');
      assert(await page.getByLabel('Store domain').isDisabled(), 'shop field usable while the browser is out');
      assert(!(await advancedToggle(page).isDisabled()), 'advanced toggle disabled while waiting');

      await app.pause();
      browser.release();
      await page.getByTestId('verify-screen').waitFor();
      await page.getByText(`Authenticating with ${NEW}`).waitFor();
      assertEqual(await rowStates(page), ['active', 'pending', 'pending', 'pending'], 'rows at the start');
      await app.advance(599);
      assertEqual(await rowStates(page), ['active', 'pending', 'pending', 'pending'], 'rows at 599 ms');
      await app.advance(1);
      assertEqual(await rowStates(page), ['done', 'active', 'pending', 'pending'], 'rows at 600 ms');
      assertEqual(b.callsOf('verify_store').length, 0, 'verify_store before the second row is ticked');
      await app.advance(600);
      assertEqual(await rowStates(page), ['done', 'done', 'active', 'pending'], 'rows at 1200 ms');
      await waitFor(() => b.callsOf('verify_store').length === 1, 'verify_store sent');
      assertEqual(b.callsOf('verify_store')[0].args, { domain: NEW, token: 'tok-oauth' }, 'verify args');
      await sleep(100);
      await app.advance(399);
      assertEqual(await rowStates(page), ['done', 'done', 'active', 'pending'], 'rows 399 ms after the answer');
      await app.advance(1);
      assertEqual(await rowStates(page), ['done', 'done', 'done', 'active'], 'rows 400 ms after the answer');
      await app.advance(499);
      await sleep(100);
      assertEqual(b.callsOf('save_token').length, 0, 'store added before the last row ran its time');
      await app.advance(1);
      await page.waitForURL('**/dashboard');
      assertEqual(b.callsOf('save_token')[0].args, { storeId: NEW, token: 'tok-oauth' }, 'saved token');
      await waitFor(() => b.file.currentStoreId === NEW, 'new store current in the file');
    },
  },
  {
    name: 'connect: a pasted token is verified trimmed without the browser; a failed verify brings back a fresh form with its text',
    async fn(t) {
      const b = new FakeBackend();
      b.addShop(B, { token: 'tok-right', record: false });
      const app = await t.open(b, '/');
      const { page } = app;
      await page.getByTestId('connect-form').waitFor();
      // Only white space: the form's own message, nothing sent.
      await page.getByLabel('Store domain').fill('   ');
      await page.getByRole('button', { name: 'Connect via Velmorada' }).click();
      await page.getByTestId('connect-error').getByText('Enter your store domain.').waitFor();

      await page.getByLabel('Store domain').fill(' Bravo ');
      await advancedToggle(page).click();
      await page.getByRole('button', { name: 'Hide paste Admin API token instead' }).waitFor();
      // A blank token still means the browser connect.
      await page.getByRole('button', { name: 'Connect via Velmorada' }).waitFor();
      const field = page.getByLabel('Admin API access token');
      assertEqual(await field.getAttribute('type'), 'password', 'token field masked');
      assertEqual(await field.getAttribute('placeholder'), 'shpat_' + 'x'.repeat(32), 'token placeholder');
      await field.fill('  tok-wrong  ');
      await page.getByRole('button', { name: 'Connect with token' }).click();
      await page.getByTestId('verify-screen').waitFor();
      await page.getByTestId('connect-form').waitFor({ timeout: 10_000 });
      assertEqual(b.callsOf('verify_store')[0].args, { domain: B, token: 'tok-wrong' }, 'verify args');
      assertEqual(b.callsOf('connect_shopify').length, 0, 'browser connect sent');
      await page.getByTestId('connect-error').getByText('Connection failed').waitFor();
      await page.getByTestId('connect-error').getByText(TOKEN_401).waitFor();
      assertEqual(await page.getByLabel('Store domain').inputValue(), '', 'shop field after a failure');
      assertEqual(await page.getByLabel('Admin API access token').count(), 0, 'advanced mode after a failure');
      assert(
        app.consoleLines.some((l) => l.startsWith('Verification failed:')),
        'failure not logged',
      );
      assertEqual(b.callsOf('save_token').length, 0, 'token saved after a failure');
      // With no store there is no store list to go back to.
      assertEqual(await page.getByRole('button', { name: 'Your stores' }).count(), 0, '"Your stores" without stores');
      // The next attempt starts without the last attempt's failure above it.
      const browser = b.gate('connect_shopify');
      await page.getByLabel('Store domain').fill('bravo');
      await page.getByRole('button', { name: 'Connect via Velmorada' }).click();
      await browser.arrived;
      await page.getByRole('button', { name: 'Waiting for browser…' }).waitFor();
      assertEqual(await page.getByTestId('connect-error').count(), 0, 'earlier failure shown during the next attempt');
      browser.release({ ok: false, error: 'Install cancelled (no response from browser).' });
      await page.getByTestId('connect-error').getByText('Install cancelled (no response from browser).').waitFor();
      assertEqual(await page.getByTestId('connect-error').getByText(TOKEN_401).count(), 0, 'both failures shown');
    },
  },
  {
    name: 'connect: Cancel ends the wait for the browser at once and leaves the form usable without an error',
    async fn(t) {
      const b = seeded([[A]], null);
      const browser = b.gate('connect_shopify');
      const app = await t.open(b, '/');
      const { page } = app;
      await page.getByRole('button', { name: 'Connect a new store' }).click();
      await page.getByRole('button', { name: 'Your stores' }).waitFor();
      await page.getByLabel('Store domain').fill('my-shop');
      await page.getByRole('button', { name: 'Connect via Velmorada' }).click();
      await browser.arrived;
      await page.getByRole('button', { name: 'Cancel' }).click();
      await waitFor(() => b.callsOf('cancel_connect').length === 1, 'cancel sent');
      assertEqual(b.callsOf('cancel_connect')[0].args, {}, 'cancel_connect args');
      // The native side answers the waiting connect with its cancel text.
      browser.release({ ok: false, error: 'Install cancelled.' });
      await page.getByRole('button', { name: 'Connect via Velmorada' }).waitFor();
      assert(!(await page.getByLabel('Store domain').isDisabled()), 'shop field disabled after the cancel');
      assertEqual(await page.getByRole('button', { name: 'Cancel' }).count(), 0, 'Cancel after the wait');
      assertEqual(await page.getByTestId('connect-error').count(), 0, 'a cancel shown as a failure');
      assertEqual(b.callsOf('verify_store').length, 0, 'verification after a cancel');
    },
  },
  {
    name: 'connect: a refused browser connect keeps the fields; platform texts are shown as text, never as markup',
    async fn(t) {
      const b = new FakeBackend();
      bridgeAnswers(b, 'tok');
      const app = await t.open(b, '/');
      const { page } = app;
      await page.getByTestId('connect-form').waitFor();
      await page.getByLabel('Store domain').fill('Shop.Example.com');
      await page.getByRole('button', { name: 'Connect via Velmorada' }).click();
      await page
        .getByTestId('connect-error')
        .getByText('Store domain must end with .myshopify.com: shop.example.com')
        .waitFor();
      assertEqual(await page.getByLabel('Store domain').inputValue(), 'Shop.Example.com', 'shop field kept');
      assert(
        app.consoleLines.some((l) => l.startsWith('[AuthScreen] OAuth bridge failed: Store domain must end')),
        'not logged',
      );

      b.override('connect_shopify', () => {
        throw '<img src=x onerror="window.__injected=1"><b>denied</b>';
      });
      await page.getByRole('button', { name: 'Connect via Velmorada' }).click();
      await page
        .getByTestId('connect-error')
        .getByText('<img src=x onerror="window.__injected=1"><b>denied</b>')
        .waitFor();
      assertEqual(await page.getByTestId('connect-error').locator('img, b').count(), 0, 'markup in the alert');
      assertEqual(await page.evaluate(() => window.__injected ?? null), null, 'script ran');
    },
  },
  {
    name: 'connect: reauthentication opens prefilled with the token field; hiding it connects through the browser',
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
      await openSwitcher(page);
      await page.getByRole('menuitem', { name: 'Manage stores…' }).click();
      await page.locator(`[data-store-id="${B}"]`).getByRole('button', { name: 'More actions' }).click();
      await page.getByRole('menuitem', { name: 'Reauthenticate' }).click();
      await page.waitForURL('**/auth');
      await page.getByText('Reauthenticate store').waitFor();
      await page.getByText('Paste a new Admin API access token below', { exact: false }).waitFor();
      assertEqual(await page.getByLabel('Store domain').inputValue(), 'bravo.example', 'prefilled address');
      await page.getByLabel('Admin API access token').waitFor();
      await page.getByRole('button', { name: 'Connect via Velmorada' }).waitFor();

      // The custom host goes to the browser connect unchanged; the bridge answers with the store host.
      b.shops.get(B).token = 'tok-fresh';
      b.override('connect_shopify', () => ({ shop: B, accessToken: 'tok-fresh', scope: '' }));
      await page.getByRole('button', { name: 'Hide paste Admin API token instead' }).click();
      await page.getByRole('button', { name: 'Connect via Velmorada' }).click();
      await page.waitForURL('**/dashboard', { timeout: 10_000 });
      assertEqual(b.callsOf('connect_shopify')[0].args, { shop: 'bravo.example' }, 'connect args');
      assertEqual(b.callsOf('save_token').at(-1).args, { storeId: B, token: 'tok-fresh' }, 'saved token');
      assertEqual(
        b.file.stores.map((s) => s.id),
        [A, B],
        'records after reconnecting',
      );
    },
  },
  {
    name: 'picker: a store is removed only after confirmation, the last removal leads to the form, and "Last opened" marks the saved store',
    async fn(t) {
      const b = seeded(
        [
          [A, { details: { name: 'Alpha' } }],
          [B, { details: { name: 'Bravo', primaryDomain: 'bravo.example' } }],
        ],
        B,
      );
      const app = await t.open(b, '/dashboard');
      const { page } = app;
      await openSwitcher(page);
      await page.getByRole('menuitem', { name: 'Connect a store' }).click();
      await page.getByRole('button', { name: 'Your stores' }).click();
      const picker = page.getByTestId('store-picker');
      await picker.getByText('2 connected').waitFor();
      await picker.locator(`[data-store-id="${B}"]`).getByText('Last opened').waitFor();
      assertEqual(await picker.getByText('Last opened').count(), 1, 'badges');

      const remove = async (domain) => {
        await picker.locator(`[data-store-id="${domain}"]`).hover();
        await picker.locator(`[data-store-id="${domain}"]`).getByRole('button', { name: 'Remove store' }).click();
        await page.getByRole('alertdialog').getByText('Remove this store?').waitFor();
      };
      await remove(B);
      const text = await page.getByRole('alertdialog').locator('[data-slot="alert-dialog-description"]').innerText();
      assertEqual(
        text,
        'Bravo (bravo.example) will be disconnected from this device. Its Admin API token will be deleted from your OS keychain. You can reconnect it later with the same credentials.',
        'confirmation text',
      );
      await page.getByRole('button', { name: 'Cancel' }).click();
      await page.getByRole('alertdialog').waitFor({ state: 'detached' });
      await remove(B);
      await page.mouse.click(5, 5);
      await sleep(100);
      assertEqual(await page.getByRole('alertdialog').count(), 1, 'closed by a click outside');
      await page.keyboard.press('Escape');
      await page.getByRole('alertdialog').waitFor({ state: 'detached' });
      assertEqual(b.callsOf('delete_token').length, 0, 'removed without confirmation');

      await remove(B);
      await page.getByRole('button', { name: 'Remove', exact: true }).click();
      await picker.getByText('1 connected').waitFor();
      assertEqual(b.callsOf('delete_token')[0].args, { storeId: B }, 'deleted token');
      assertEqual(
        b.file.stores.map((s) => s.id),
        [A],
        'records',
      );

      await remove(A);
      await page.getByRole('button', { name: 'Remove', exact: true }).click();
      await page.getByTestId('connect-form').waitFor();
      assertEqual(b.file.stores, [], 'records after the last removal');
      assert(!('currentStoreId' in b.file), 'current id kept after the last removal');
    },
  },
  {
    name: 'leftovers: an old connect failure and the manage-stores dialog do not come back by themselves',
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
      await page.locator(`[data-store-id="${A}"]`).getByRole('button', { name: 'More actions' }).click();
      await page.getByRole('menuitem', { name: 'Remove' }).click();
      await page.getByRole('alertdialog').getByRole('button', { name: 'Remove', exact: true }).click();
      await page.waitForURL('**/auth');
      await page.getByTestId('store-picker').getByRole('button', { name: /Bravo/ }).click();
      await page.waitForURL('**/dashboard');
      await page.getByTestId('status-bar').waitFor();
      await sleep(200);
      assertEqual(await page.getByTestId('manage-stores').count(), 0, 'manage-stores dialog reopened');

      // A failed attempt, then back to the picker and on to a new connect.
      await openSwitcher(page);
      await page.getByRole('menuitem', { name: 'Connect a store' }).click();
      await page.getByLabel('Store domain').fill('nowhere');
      await advancedToggle(page).click();
      await page.getByLabel('Admin API access token').fill('tok');
      await page.getByRole('button', { name: 'Connect with token' }).click();
      await page.getByTestId('connect-error').waitFor({ timeout: 10_000 });
      await page.getByRole('button', { name: 'Your stores' }).click();
      await page.getByRole('button', { name: /Connect a new store/ }).click();
      await page.getByTestId('connect-form').waitFor();
      assertEqual(await page.getByTestId('connect-error').count(), 0, 'old failure on a new connect');

      // And once more after opening a store in between.
      await page.getByLabel('Store domain').fill('nowhere');
      await advancedToggle(page).click();
      await page.getByLabel('Admin API access token').fill('tok');
      await page.getByRole('button', { name: 'Connect with token' }).click();
      await page.getByTestId('connect-error').waitFor({ timeout: 10_000 });
      await page.getByRole('button', { name: 'Your stores' }).click();
      await page.getByTestId('store-picker').getByRole('button', { name: /Bravo/ }).click();
      await page.waitForURL('**/dashboard');
      await openSwitcher(page);
      await page.getByRole('menuitem', { name: 'Connect a store' }).click();
      await page.getByTestId('connect-form').waitFor();
      assertEqual(await page.getByTestId('connect-error').count(), 0, 'old failure after opening a store');
    },
  },
  {
    name: 'announcements: an export of one store that ends while another is open is announced on return, finished ones never',
    async fn(t) {
      const b = seeded(
        [
          [A, { details: { name: 'Alpha' } }],
          [B, { details: { name: 'Bravo' } }],
        ],
        A,
      );
      b.shops.get(A).ops = [bulkOp(20, { status: 'Running', count: '—' }), bulkOp(19)];
      b.shops.get(B).ops = [bulkOp(30), bulkOp(29, { status: 'Failed' })];
      const app = await t.open(b, '/history');
      const { page } = app;
      const switchTo = async (name) => {
        await page.getByTestId('store-switcher').click();
        await page.getByRole('menuitem', { name: new RegExp(name) }).click();
      };
      await page.locator('tr[data-job-id="gid://shopify/BulkOperation/20"]').waitFor();
      await switchTo('Bravo');
      await page.locator('tr[data-job-id="gid://shopify/BulkOperation/30"]').waitFor();
      b.shops.get(A).ops[0] = bulkOp(20, { status: 'Completed', count: '42 objects' });
      await sleep(200);
      assertEqual(b.notifications, [], 'notifications while Bravo is open');
      await switchTo('Alpha');
      await waitFor(() => b.notifications.length === 1, 'announcement on return');
      assertEqual(
        b.notifications,
        [{ title: 'Export finished', body: 'Bulk Operation #20 · 42 objects' }],
        'notifications',
      );
      await switchTo('Bravo');
      await page.locator('tr[data-job-id="gid://shopify/BulkOperation/30"]').waitFor();
      await sleep(200);
      assertEqual(b.notifications.length, 1, 'finished operations of Bravo announced');
    },
  },
  {
    name: 'status bar: after a failed refresh it says so and when, and "Connected" returns with the next success',
    async fn(t) {
      const b = seeded([[A]], A);
      const app = await t.open(b, '/dashboard');
      const bar = app.page.getByTestId('status-bar');
      await bar.getByText('Connected').waitFor();
      await waitFor(() => b.callsOf('verify_store').length === 1, 'first refresh');
      await app.pause();
      b.override('verify_store', () => {
        throw 'Network error connecting to shop: connection reset';
      });
      await app.advance(60_000);
      await bar.getByText('Last refresh failed').waitFor();
      assertEqual(await bar.getByText('Connected').count(), 0, '"Connected" after a failure');
      assertEqual(
        await bar.getByTestId('refresh-state').getAttribute('title'),
        'Network error connecting to shop: connection reset',
        'failure text',
      );
      assertEqual(await bar.getByTestId('last-synced').innerText(), 'just now', 'time of the failure');
      await app.advance(30_000);
      // The paused clock may stand up to a second past the failure on a busy machine.
      const age = await bar.getByTestId('last-synced').innerText();
      assertEqual(['30s ago', '31s ago'].includes(age), true, `age of the failure (${age})`);
      b.overrides.clear();
      await app.advance(30_000);
      await bar.getByText('Connected').waitFor();
    },
  },
  {
    name: 'status bar: its refresh button spins while the check runs, takes no second press, then shows the new time',
    async fn(t) {
      const b = seeded([[A]], A);
      const app = await t.open(b, '/dashboard');
      const bar = app.page.getByTestId('status-bar');
      await waitFor(() => b.callsOf('verify_store').length === 1, 'first refresh');
      await bar.getByTestId('last-synced').waitFor();
      const check = b.gate('verify_store');
      const button = bar.getByRole('button', { name: /Connected/ });
      await button.click();
      await check.arrived;
      await bar.getByText('syncing…').waitFor();
      assertEqual(await button.isDisabled(), true, 'button while the check runs');
      await button.click({ force: true });
      await sleep(200);
      assertEqual(b.callsOf('verify_store').length, 2, 'checks sent');
      check.release();
      await bar.getByTestId('last-synced').waitFor();
      assertEqual(await bar.getByText('syncing…').count(), 0, '"syncing…" after the answer');
      assertEqual(await button.isDisabled(), false, 'button after the answer');
      assertEqual(await bar.getByTestId('last-synced').innerText(), 'just now', 'time shown');
    },
  },
  {
    name: 'narrow window: a visible button opens the navigation, whose active entry keeps the accent',
    async fn(t) {
      const b = seeded([[A]], A);
      b.setFile({ ...b.file, accent: 'rose' });
      const app = await t.open(b, '/history');
      const { page } = app;
      await page.setViewportSize({ width: 700, height: 700 });
      const button = page.getByRole('button', { name: 'Open navigation' });
      await button.waitFor();
      await button.click();
      const sheet = page.locator('[data-slot="sidebar"][data-mobile="true"]');
      await sheet.waitFor();
      const active = sheet.locator('[data-sidebar="menu-button"][data-active="true"]');
      assertEqual((await active.innerText()).trim(), 'History', 'active entry');
      const colour = await active.evaluate((el) => getComputedStyle(el).color);
      const accent = await page.evaluate(() => {
        const probe = document.createElement('span');
        probe.style.color = 'oklch(0.58 0.22 15)';
        document.body.append(probe);
        const c = getComputedStyle(probe).color;
        probe.remove();
        return c;
      });
      assertEqual(colour, accent, 'active entry colour');
      await sheet.getByRole('button', { name: 'Dashboard' }).click();
      await page.waitForURL('**/dashboard');
      await sheet.waitFor({ state: 'detached' });
      await page.setViewportSize({ width: 1024, height: 768 });
      await button.waitFor({ state: 'detached' });
    },
  },
];
