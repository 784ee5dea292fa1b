// Browser tests that a screen's setup survives a visit to another screen: each screen's choices
// are set, History is opened and left, and the choices are found as they were; another store
// brings its own, and coming back finds the first store's again.
import { FakeBackend } from './backend.mjs';
import { assertEqual, waitFor } from './lib.mjs';
import { withExportCommands } from './exportFixtures.mjs';

const A = 'alpha.myshopify.com';
const B = 'bravo.myshopify.com';
const LOCALES = [
  { locale: 'en', name: 'English', primary: true, published: true },
  { locale: 'fr', name: 'French', primary: false, published: true },
  { locale: 'de', name: 'German', primary: false, published: false },
];

function backend() {
  const b = withExportCommands(new FakeBackend());
  b.addShop(A, { details: { name: 'Alpha' } });
  b.addShop(B, { details: { name: 'Bravo' } });
  b.setFile({ ...b.file, currentStoreId: A });
  b.override('list_shop_locales', (args) => b.shopFor(args) && LOCALES);
  b.override('list_markets', (args) => b.shopFor(args) && [{ id: 'gid://shopify/Market/7', name: 'Europe' }]);
  return b;
}

async function switchTo(page, name) {
  await page.getByTestId('store-switcher').click();
  await page.getByText('Your stores').waitFor();
  await page.getByRole('menuitem', { name: new RegExp(name) }).click();
}

async function pick(page, select, option) {
  await page.getByRole('combobox', { name: select }).click();
  await page.getByRole('option', { name: option }).click();
}

const comboText = (page, name) => page.getByRole('combobox', { name }).textContent();

const collectionsCard = (page) => page.getByTestId('collections-export');

/** One row per screen: how to open it, set its choices, and read them back. */
const SCREENS = [
  {
    screen: 'Translations',
    ready: (page) => page.getByRole('heading', { name: 'Translations' }).waitFor(),
    async set(page) {
      await waitFor(async () => (await comboText(page, 'Target locale')).includes('French'), 'fr preselected');
      await pick(page, 'Target locale', /German/);
      await pick(page, 'Resource type', 'Collections');
      await pick(page, 'Market', 'Europe');
    },
    async read(page) {
      await waitFor(async () => (await comboText(page, 'Target locale')).includes('('), 'locales loaded');
      return {
        locale: (await comboText(page, 'Target locale')).includes('German'),
        type: (await comboText(page, 'Resource type')).includes('Collections'),
        market: (await comboText(page, 'Market')).includes('Europe'),
      };
    },
    set_: { locale: true, type: true, market: true },
    fresh: { locale: false, type: false, market: false },
  },
  {
    screen: 'Collections',
    ready: (page) => collectionsCard(page).getByText('of 14 columns').waitFor(),
    async set(page) {
      await collectionsCard(page).getByRole('button', { name: 'Smart only' }).click();
      await page.locator('#collections-row-hash').click();
      await page.getByTestId('column-picker').click();
      await page.getByRole('option', { name: 'Handle', exact: true }).click();
      await page.keyboard.press('Escape');
    },
    async read(page) {
      return {
        type: await collectionsCard(page).getByRole('button', { name: 'Smart only' }).getAttribute('aria-pressed'),
        rowHash: await page.locator('#collections-row-hash').getAttribute('data-state'),
        columns: await collectionsCard(page)
          .getByText(/of 14 columns/)
          .textContent(),
      };
    },
    set_: { type: 'true', rowHash: 'unchecked', columns: '7 of 14 columns' },
    fresh: { type: 'false', rowHash: 'checked', columns: '8 of 14 columns' },
  },
];

export default SCREENS.map((s) => ({
  name: `kept setup: ${s.screen} keeps its choices over a visit to another screen, per store`,
  async fn(t) {
    const b = backend();
    const app = await t.open(b, '/dashboard');
    const { page } = app;
    const open = async (label) => page.getByRole('button', { name: label, exact: true }).first().click();
    await open(s.screen);
    await s.ready(page);
    assertEqual(await s.read(page), s.fresh, `${s.screen} as it starts`);
    await s.set(page);
    assertEqual(await s.read(page), s.set_, `${s.screen} once set`);

    await open('History');
    await page.getByRole('heading', { name: 'Transfer History' }).waitFor();
    await open(s.screen);
    await s.ready(page);
    assertEqual(await s.read(page), s.set_, `${s.screen} after a visit to History`);

    await switchTo(page, 'Bravo');
    await waitFor(async () => (await page.getByTestId('store-switcher').textContent()).includes('Bravo'), 'on Bravo');
    await s.ready(page);
    assertEqual(await s.read(page), s.fresh, `${s.screen} of another store`);
    await switchTo(page, 'Alpha');
    await waitFor(async () => (await page.getByTestId('store-switcher').textContent()).includes('Alpha'), 'on Alpha');
    await s.ready(page);
    assertEqual(await s.read(page), s.set_, `${s.screen} back on the first store`);
  },
}));
