// Browser tests of an import screen left while its work is under way: a plan being built, an
// Apply (or Start import) being sent, a store switched to. Coming back shows that work truthfully:
// a plan built again, never the one made before leaving; the send's outcome, never a second send.
import { assert, assertEqual, waitFor } from './lib.mjs';
import {
  A,
  B,
  filesBackend,
  pick,
  PRODUCT_CSV,
  productPlan,
  setStatus,
  starts,
  TRANSLATIONS_CSV,
  COLLECTIONS_CSV,
} from './importFixtures.mjs';

const nav = (page, label) => page.getByRole('button', { name: label, exact: true }).first().click();

async function visitHistory(page) {
  await nav(page, 'History');
  await page.getByRole('heading', { name: 'Transfer History' }).waitFor();
}

async function switchTo(page, name) {
  await page.getByTestId('store-switcher').click();
  await page.getByText('Your stores').waitFor();
  await page.getByRole('menuitem', { name: new RegExp(name) }).click();
}

const applyButton = (page) => page.getByTestId('import-apply');
const startButton = (page) => page.getByTestId('import-preview').getByRole('button', { name: 'Start import' });

/** The two import screens with a plan review and Apply. */
const IMPORT_SCREENS = [
  {
    screen: 'Import',
    path: '/import',
    file: 'edited.csv',
    text: PRODUCT_CSV,
    planCmd: 'build_import_plan',
    // A product file is planned twice: once more with what the store holds for the products written.
    buildsPerPlan: 2,
    replan: (b) => b.override('build_import_plan', () => productPlan({ upsertProductCount: 2 })),
    replanned: 'Apply 2 upserts',
    firstStep: 'Upsert products',
  },
  {
    screen: 'Collections',
    path: '/collections',
    file: 'summer.csv',
    text: COLLECTIONS_CSV,
    planCmd: 'build_collection_import_plan',
    buildsPerPlan: 1,
    replan(b) {
      const before = b.overrides.get('build_collection_import_plan');
      b.override('build_collection_import_plan', (args) => ({ ...before(args), updateCount: 2 }));
    },
    replanned: 'Apply 0 creates · 2 updates',
    firstStep: 'Update collections',
  },
];

async function openScreen(t, b, s) {
  const app = await t.open(b, s.path);
  await app.page.getByTestId('import-drop-zone').waitFor();
  return app;
}

async function planned(page, s) {
  await pick(page, s.file, s.text);
  await waitFor(async () => await applyButton(page).isEnabled(), 'plan built');
}

async function reopen(page, s) {
  await nav(page, s.screen);
  await page.getByTestId('import-file-bar').or(page.getByTestId('import-sent')).waitFor();
}

const whileBuilding = IMPORT_SCREENS.map((s) => ({
  name: `kept import: ${s.screen} left while its plan is built shows no plan on return until it is built again`,
  async fn(t) {
    const b = filesBackend();
    const held = b.gate(s.planCmd);
    const app = await openScreen(t, b, s);
    const { page } = app;
    await pick(page, s.file, s.text);
    await held.arrived;
    await visitHistory(page);
    // The plan asked for before leaving ends while the screen is away, and is dropped.
    held.release();
    await waitFor(() => b.callsOf(s.planCmd).length === s.buildsPerPlan, 'the first plan ended');

    s.replan(b);
    const again = b.gate(s.planCmd);
    await reopen(page, s);
    await again.arrived;
    assertEqual(
      {
        file: (await page.getByTestId('import-file-bar').innerText()).split('\n')[0],
        apply: await applyButton(page).textContent(),
        enabled: await applyButton(page).isEnabled(),
        cards: await page.getByTestId('import-count-cards').count(),
      },
      { file: s.file, apply: 'Building plan…', enabled: false, cards: 0 },
      'while the plan is built again',
    );
    again.release();
    await waitFor(
      async () =>
        (await applyButton(page).isEnabled()) && (await applyButton(page).textContent()).startsWith(s.replanned),
      'the plan built again',
    );
  },
}));

/** The three screens' sends: how to plan a file, the button that sends it, and what is sent first. */
const SENDERS = [
  ...IMPORT_SCREENS.map((s) => ({
    screen: s.screen,
    path: s.path,
    file: s.file,
    ready: (page) => page.getByTestId('import-drop-zone').waitFor(),
    plan: (page) => planned(page, s),
    button: applyButton,
    errorBox: 'import-apply-error',
    firstStep: s.firstStep,
    planCmd: s.planCmd,
    fileView: 'import-file-bar',
    refusedBox: 'import-intake-error',
    locked: (page) => [
      page.getByTestId('import-file-bar').getByRole('button', { name: 'Pick another file' }),
      page.getByRole('button', { name: 'Discard', exact: true }),
    ],
  })),
  {
    screen: 'Translations',
    path: '/translations',
    file: 'french.csv',
    ready: (page) => page.getByRole('heading', { name: 'Translations' }).waitFor(),
    async plan(page) {
      await waitFor(
        async () => (await page.getByRole('combobox', { name: 'Target locale' }).textContent()).includes('French'),
        'fr preselected',
      );
      await page
        .getByTestId('translations-file')
        .setInputFiles({ name: 'french.csv', mimeType: 'text/csv', buffer: Buffer.from(TRANSLATIONS_CSV) });
      await waitFor(async () => await startButton(page).isEnabled(), 'planned');
    },
    button: startButton,
    errorBox: 'import-message',
    firstStep: 'Translations import',
    planCmd: 'build_translation_import_plan',
    fileView: 'import-preview',
    refusedBox: 'import-message',
    input: 'translations-file',
    locked: (page) => [
      page.getByRole('button', { name: 'Import from CSV' }),
      page.getByTestId('import-preview').getByRole('button', { name: 'Discard', exact: true }),
      ...['Target locale', 'Resource type', 'Market'].map((name) => page.getByRole('combobox', { name })),
    ],
  },
];

/** Drops a file on the window away from any drop zone; answers whether the page kept the web view from opening it. */
async function dropOnWindow(page, name, text) {
  return page.evaluate(
    ([name, text]) => {
      const dt = new DataTransfer();
      dt.items.add(new File([text], name, { type: 'text/csv' }));
      const init = { dataTransfer: dt, bubbles: true, cancelable: true };
      const over = document.body.dispatchEvent(new DragEvent('dragover', init));
      const drop = document.body.dispatchEvent(new DragEvent('drop', init));
      return !over && !drop;
    },
    [name, text],
  );
}

// The plan the user saw is the one sent: while it is sent, its file can't be swapped or discarded,
// the screen says why, and a file dropped or picked then is turned away with a message.
const lockedWhileSending = SENDERS.map((s) => ({
  name: `kept import: ${s.screen} keeps the file being sent, says why its controls are off, and refuses another file`,
  async fn(t) {
    const { b, page, held } = await sendHeld(t, s);

    const note = page.getByTestId('import-sending');
    await note.getByText(`${s.file} is being sent to the store`).waitFor();
    const noteId = await note.getAttribute('id');
    for (const control of s.locked(page)) {
      assert(await control.isDisabled(), `${control} disabled while sending`);
      assertEqual(await control.getAttribute('aria-describedby'), noteId, `${control} says why it is off`);
    }

    const plans = b.callsOf(s.planCmd).length;
    const refusal = `other.csv was not taken: ${s.file} is being sent to the store.`;
    assert(await dropOnWindow(page, 'other.csv', 'id\n1\n'), 'the drop is kept from the web view');
    await page.getByTestId(s.refusedBox).getByText(refusal).waitFor();
    if (s.input) {
      await page
        .getByTestId(s.input)
        .setInputFiles({ name: 'picked.csv', mimeType: 'text/csv', buffer: Buffer.from('id\n1\n') });
      await page.getByTestId(s.refusedBox).getByText(`picked.csv was not taken: ${s.file}`).waitFor();
    }
    await page.getByTestId(s.fileView).getByText(s.file).waitFor();
    assertEqual(b.callsOf(s.planCmd).length, plans, 'no other file planned');

    held.release();
    await page.waitForURL('**/history');
    await nav(page, s.screen);
    await page.getByTestId('import-sent').getByText(`${s.file} was sent to the store`).waitFor();
    assertEqual(await page.getByTestId(s.refusedBox).count(), 0, 'the refusal is gone once the send has started');
    assertEqual(starts(b).length, 1, 'one send');
  },
}));

/** Opens the screen of `s`, plans its file and presses its send, whose start is held until released. */
async function sendHeld(t, s) {
  const b = filesBackend();
  const app = await t.open(b, s.path);
  const { page } = app;
  await s.ready(page);
  await s.plan(page);
  const held = b.gate('start_bulk_import');
  await s.button(page).click();
  await held.arrived;
  return { b, app, page, held };
}

const OUTCOMES = [
  { outcome: 'left while its send starts', leave: true, answer: undefined },
  {
    outcome: 'left while its send is refused',
    leave: true,
    answer: { ok: false, error: 'Staged upload failed: HTTP 500' },
  },
  // The screen that stays while its send starts takes the user to History, as ever.
  { outcome: 'opened again after its send started', leave: false, answer: undefined },
];

const whileSending = SENDERS.flatMap((s) =>
  OUTCOMES.map((o) => ({
    name: `kept import: ${s.screen} ${o.outcome} shows it truthfully on return`,
    async fn(t) {
      const { b, app, page, held } = await sendHeld(t, s);
      if (o.leave) {
        await visitHistory(page);
        await nav(page, s.screen);
        // The send is under way: nothing offers a second one.
        await waitFor(async () => (await s.button(page).count()) === 1, 'the screen back');
        assert(await s.button(page).isDisabled(), 'send disabled while the first one is under way');
        held.release(o.answer);
      } else {
        held.release(o.answer);
        await page.waitForURL('**/history');
        await nav(page, s.screen);
      }
      if (o.answer) {
        await page.getByTestId(s.errorBox).getByText('Staged upload failed: HTTP 500').waitFor();
        // Nothing was sent: the file is planned again and may be sent once more.
        await waitFor(async () => await s.button(page).isEnabled(), 'send offered again');
        assertEqual(await page.getByTestId('import-sent').count(), 0, 'nothing shown as sent');
        // Of the lines held for the page, only the plan shown keeps its own: the plan built before
        // the visit and the send's let go of theirs.
        await waitFor(
          () => JSON.stringify([...b.heldLines.keys()]) === JSON.stringify(b.lastHeld),
          'only the shown plan holds lines',
        );
        return;
      }
      const sent = page.getByTestId('import-sent');
      await sent.getByText(`${s.file} was sent to the store`).waitFor();
      await sent.getByText(`${s.firstStep} · Bulk Operation #100`).waitFor();
      if (o.leave) assertEqual(new URL(page.url()).pathname, s.path, 'the user is not pulled to History');
      assertEqual(await s.button(page).count(), 0, 'no second send offered');

      // Away and back again: the sent file stays sent, and its step's status follows the job list.
      await visitHistory(page);
      const now = await page.evaluate(() => Date.now());
      await page.clock.pauseAt(now + 1000);
      setStatus(b, A, 100, 'Completed');
      await app.advance(10_000);
      await nav(page, s.screen);
      await sent.getByText(`${s.firstStep} · Bulk Operation #100: Completed.`).waitFor();
      const first = starts(b)[0].jsonlContent;
      assertEqual(starts(b).filter((a) => a.jsonlContent === first).length, 1, 'the first step sent once');

      // Starting over forgets it, also over a visit to another screen.
      await sent.getByRole('button', { name: 'Import another file' }).click();
      await visitHistory(page);
      await nav(page, s.screen);
      await s.ready(page);
      assertEqual(await page.getByTestId('import-sent').count(), 0, 'the sent file forgotten');
    },
  })),
);

export default [
  ...whileBuilding,
  ...whileSending,
  ...lockedWhileSending,
  {
    name: "kept import: a store switched to while the plan is built shows its own screen; the first store's file is planned for it alone",
    async fn(t) {
      const b = filesBackend();
      const held = b.gate('build_import_plan');
      const app = await openScreen(t, b, IMPORT_SCREENS[0]);
      const { page } = app;
      await pick(page, 'alpha.csv', PRODUCT_CSV);
      await held.arrived;
      await switchTo(page, 'bravo');
      await page.getByTestId('import-drop-zone').waitFor();
      assertEqual(await page.getByTestId('import-file-bar').count(), 0, 'no file on the other store');
      held.release();
      await planned(page, { file: 'bravo.csv', text: PRODUCT_CSV });
      await waitFor(
        () => b.callsOf('build_import_plan').at(-1).args.metaobjectLabels[0]?.gid === 'gid://shopify/Metaobject/2',
        "the other store's file planned with its labels",
      );

      await switchTo(page, 'alpha');
      await page.getByTestId('import-file-bar').getByText('alpha.csv').waitFor();
      await waitFor(async () => await applyButton(page).isEnabled(), 'planned again');
      const plans = b.callsOf('build_import_plan').map((c) => c.args.metaobjectLabels[0]?.gid);
      assertEqual(plans.at(-1), 'gid://shopify/Metaobject/1', "the last plan made with the first store's labels");
      await switchTo(page, 'bravo');
      await page.getByTestId('import-file-bar').getByText('bravo.csv').waitFor();
    },
  },
  {
    name: "kept import: a removed store's file is let go, and the store connected again starts afresh; the other store keeps its own",
    async fn(t) {
      const b = filesBackend();
      const s = IMPORT_SCREENS[0];
      const app = await openScreen(t, b, s);
      const { page } = app;
      await planned(page, { file: 'alpha.csv', text: PRODUCT_CSV });
      await switchTo(page, 'bravo');
      await page.getByTestId('import-drop-zone').waitFor();
      await planned(page, { file: 'bravo.csv', text: PRODUCT_CSV });
      await switchTo(page, 'alpha');
      await page.getByTestId('import-file-bar').getByText('alpha.csv').waitFor();

      await page.getByTestId('store-switcher').click();
      await page.getByRole('menuitem', { name: 'Manage stores…' }).click();
      await page.locator(`[data-store-id="${B}"]`).getByRole('button', { name: 'More actions' }).click();
      await page.getByRole('menuitem', { name: 'Remove' }).click();
      await page.getByRole('alertdialog').getByRole('button', { name: 'Remove', exact: true }).click();
      await page.getByText('1 store connected').waitFor();
      await page.keyboard.press('Escape');

      await page.getByTestId('store-switcher').click();
      await page.getByRole('menuitem', { name: 'Connect a store' }).click();
      await page.getByLabel('Store domain').fill(B);
      await page.getByRole('button', { name: /paste Admin API token instead/ }).click();
      await page.getByLabel('Admin API access token').fill(`tok-${B}`);
      await page.getByRole('button', { name: 'Connect with token' }).click();
      await page.waitForURL('**/dashboard');
      await nav(page, s.screen);
      await page.getByTestId('import-drop-zone').waitFor();
      assertEqual(await page.getByTestId('import-file-bar').count(), 0, 'the store connected again has no file');
      await switchTo(page, 'alpha');
      await page.getByTestId('import-file-bar').getByText('alpha.csv').waitFor();
    },
  },
];
