// Browser tests that a screen's setup survives a visit to another screen: each screen's choices
// (or its chosen file and the plan made of it) are set, History is opened and left, and they are
// found as they were; another store brings its own, and coming back finds the first store's again.
import { FakeBackend } from './backend.mjs';
import { assertEqual, waitFor } from './lib.mjs';
import { withExportCommands } from './exportFixtures.mjs';
import {
  A,
  B,
  COLLECTIONS_CSV,
  filesBackend,
  pick as pickFile,
  PRODUCT_CSV,
  TRANSLATIONS_CSV,
  withTranslationCommands,
} from './importFixtures.mjs';

function backend() {
  const b = withExportCommands(new FakeBackend());
  b.addShop(A, { details: { name: 'Alpha' } });
  b.addShop(B, { details: { name: 'Bravo' } });
  b.setFile({ ...b.file, currentStoreId: A });
  return withTranslationCommands(b);
}

async function switchTo(page, name) {
  await page.getByTestId('store-switcher').click();
  await page.getByText('Your stores').waitFor();
  await page.getByRole('menuitem', { name: new RegExp(name, 'i') }).click();
}

async function pick(page, select, option) {
  await page.getByRole('combobox', { name: select }).click();
  await page.getByRole('option', { name: option }).click();
}

const comboText = (page, name) => page.getByRole('combobox', { name }).textContent();

const collectionsCard = (page) => page.getByTestId('collections-export');

const applyButton = (page) => page.getByTestId('import-apply');

/** An import screen's file and its Apply once the plan is built (it is built again on every visit). */
async function readImport(page) {
  await page.getByTestId('import-drop-zone').or(page.getByTestId('import-file-bar')).waitFor();
  if ((await page.getByTestId('import-file-bar').count()) === 0) return { file: null, apply: null };
  await waitFor(async () => await applyButton(page).isEnabled(), 'plan built');
  return {
    file: (await page.getByTestId('import-file-bar').innerText()).split('\n')[0],
    apply: await applyButton(page).textContent(),
  };
}

const discardImport = (page) => page.getByRole('button', { name: 'Discard', exact: true }).click();

async function pickImport(page, name, text) {
  await pickFile(page, name, text);
  await waitFor(async () => await applyButton(page).isEnabled(), 'plan built');
}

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
  {
    screen: 'Import',
    what: 'its chosen file',
    backend: filesBackend,
    ready: (page) => page.getByTestId('import-page').waitFor(),
    set: (page) => pickImport(page, 'edited.csv', PRODUCT_CSV),
    read: readImport,
    discard: discardImport,
    set_: { file: 'edited.csv', apply: 'Apply 1 upsert · 1 metafield · 2 del. variants' },
    fresh: { file: null, apply: null },
  },
  {
    screen: 'Collections',
    what: 'its import file',
    backend: filesBackend,
    ready: (page) => page.getByTestId('collections-import').waitFor(),
    set: (page) => pickImport(page, 'summer.csv', COLLECTIONS_CSV),
    read: readImport,
    discard: discardImport,
    set_: { file: 'summer.csv', apply: 'Apply 0 creates · 1 update' },
    fresh: { file: null, apply: null },
  },
  {
    screen: 'Translations',
    what: 'its planned file',
    backend: filesBackend,
    ready: (page) => page.getByRole('heading', { name: 'Translations' }).waitFor(),
    async set(page) {
      await waitFor(async () => (await comboText(page, 'Target locale')).includes('French'), 'fr preselected');
      await page
        .getByTestId('translations-file')
        .setInputFiles({ name: 'french.csv', mimeType: 'text/csv', buffer: Buffer.from(TRANSLATIONS_CSV) });
      await page.getByTestId('import-preview').waitFor();
    },
    async read(page) {
      // The plan is made again on every visit: wait until Import from CSV is no longer busy.
      await waitFor(async () => await page.getByRole('button', { name: 'Import from CSV' }).isEnabled(), 'planned');
      const preview = page.getByTestId('import-preview');
      return { file: (await preview.count()) === 0 ? null : (await preview.textContent()).includes('french.csv') };
    },
    discard: (page) => page.getByTestId('import-preview').getByRole('button', { name: 'Discard' }).click(),
    set_: { file: true },
    fresh: { file: null },
  },
];

export default SCREENS.map((s) => ({
  name: `kept setup: ${s.screen} keeps ${s.what ?? 'its choices'} over a visit to another screen, per store`,
  async fn(t) {
    const b = (s.backend ?? backend)();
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
    const on = async (name) => (await page.getByTestId('store-switcher').textContent()).toLowerCase().includes(name);
    await waitFor(() => on('bravo'), 'on Bravo');
    await s.ready(page);
    assertEqual(await s.read(page), s.fresh, `${s.screen} of another store`);
    await switchTo(page, 'Alpha');
    await waitFor(() => on('alpha'), 'on Alpha');
    await s.ready(page);
    assertEqual(await s.read(page), s.set_, `${s.screen} back on the first store`);
    if (!s.discard) return;

    // A discarded file is forgotten, also over a visit to another screen.
    await s.discard(page);
    await open('History');
    await page.getByRole('heading', { name: 'Transfer History' }).waitFor();
    await open(s.screen);
    await s.ready(page);
    assertEqual(await s.read(page), s.fresh, `${s.screen} after its file was discarded`);
  },
}));
