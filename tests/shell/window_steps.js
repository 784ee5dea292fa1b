// Steps the window test runs in the real window, in order (see shell_test_driver.cpp).

//// prelude
const post = async (message) => JSON.parse(await window.webkit.messageHandlers.velmorada.postMessage(message));
const invoke = async (cmd, args = {}) => {
  const reply = await post(JSON.stringify({ cmd, args }));
  if (!reply.ok) throw reply.error;
  return reply.value;
};
const outcome = async (promise) => {
  try {
    return { ok: true, value: await promise };
  } catch (e) {
    return { ok: false, error: typeof e === 'string' ? e : String(e) };
  }
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const until = async (check, ms = 10000) => {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (check()) return true;
    await sleep(25);
  }
  return false;
};
// Resolves with "change" once a file input's dialog picked a file, "cancel" once it was dismissed.
const pickOutcome = (input) => new Promise((resolve) => {
  input.addEventListener('change', () => resolve('change'), { once: true });
  input.addEventListener('cancel', () => resolve('cancel'), { once: true });
});
const mounted = () => until(() => (document.getElementById('root')?.childElementCount ?? 0) > 0);
// Adds a frame that `setup` prepares and resolves with the first message it posts to the page, or
// "no message" when none comes within `ms`; the frame is removed either way.
const frameMessage = (setup, ms = 5000) => new Promise((resolve) => {
  const f = document.createElement('iframe');
  const done = (v) => { window.removeEventListener('message', listen); f.remove(); resolve(v); };
  const listen = (e) => { if (e.source === f.contentWindow) done(e.data); };
  window.addEventListener('message', listen);
  setTimeout(() => done('no message'), ms);
  setup(f);
  document.body.append(f);
});

//// step: boot
return {
  mounted: await mounted(),
  url: location.href,
  origin: location.origin,
  secure: window.isSecureContext,
  bridge: typeof window.webkit?.messageHandlers?.velmorada?.postMessage,
  moduleScript: document.querySelector('script[type=module]') !== null,
  globalClient: Object.keys(window).filter((k) => k.toLowerCase().includes('velmorada')),
};

//// step: round_trip
return {
  version: await outcome(invoke('plugin:app|version')),
  identifier: await outcome(invoke('plugin:app|identifier')),
  nope: await post(JSON.stringify({ cmd: 'nope', args: {} })),
  nopeRejects: await outcome(invoke('nope')),
  syncCommand: await outcome(
    invoke('build_import_plan', {
      headers: [], rows: [], productMetafieldDefs: [], variantMetafieldDefs: [],
      metaobjectLabels: [], categoryLabels: [], variantProducts: [],
    }),
  ),
  asyncCommand: await outcome(invoke('inspect_bulk_result', { url: '' })),
  concurrent: await Promise.all([1, 2, 3, 4, 5].map(() => outcome(invoke('plugin:app|name')))),
};

//// step: malformed
const raw = (message) => post(message);
return {
  notJson: await raw('{"cmd": '),
  notText: await raw(42),
  array: await raw('[1, 2]'),
  noCmd: await raw(JSON.stringify({ args: {} })),
  cmdNotText: await raw(JSON.stringify({ cmd: 5, args: {} })),
  unknownGroup: await raw(JSON.stringify({ cmd: 'plugin:nope|thing', args: {} })),
  noBar: await raw(JSON.stringify({ cmd: 'plugin:store', args: {} })),
  windowClose: await raw(JSON.stringify({ cmd: 'plugin:window|close', args: {} })),
  windowResize: await raw(JSON.stringify({ cmd: 'plugin:window|set_size', args: {} })),
  openPath: await raw(JSON.stringify({ cmd: 'plugin:opener|open_path', args: { path: '/etc' } })),
  notAvailable: await raw(JSON.stringify({ cmd: 'plugin:menu|new', args: {} })),
  updaterCheck: await raw(JSON.stringify({ cmd: 'plugin:updater|check', args: {} })),
  sqlLoad: await raw(JSON.stringify({ cmd: 'plugin:sql|load', args: { db: 'sqlite:velmorada.db' } })),
  missingArg: await raw(JSON.stringify({ cmd: 'plugin:store|get', args: { key: 'x' } })),
  stillAlive: await outcome(invoke('plugin:app|name')),
};

//// step: store
const rid = await invoke('plugin:store|load', { path: 'stores.json' });
const again = await invoke('plugin:store|load', { path: 'stores.json' });
const kept = await invoke('plugin:store|get', { rid, key: 'keepMe' });
await invoke('plugin:store|set', { rid, key: 'smokeTest', value: { n: 1, text: 'ä' } });
const back = await invoke('plugin:store|get', { rid, key: 'smokeTest' });
const absent = await invoke('plugin:store|get', { rid, key: 'absent' });
await invoke('plugin:store|set', { rid, key: 'gone', value: 1 });
const deleted = await invoke('plugin:store|delete', { rid, key: 'gone' });
const deletedAgain = await invoke('plugin:store|delete', { rid, key: 'gone' });
const saved = await invoke('plugin:store|save', { rid });
await invoke('plugin:store|set', { rid, key: 'savedAtExit', value: true });
return {
  rid, again, kept, back, absent, deleted, deletedAgain, saved,
  climb: await outcome(invoke('plugin:store|load', { path: '../escape.json' })),
  absolute: await outcome(invoke('plugin:store|load', { path: '/tmp/escape.json' })),
  broken: await outcome(invoke('plugin:store|load', { path: 'broken.json' })),
  unknownRid: await outcome(invoke('plugin:store|get', { rid: 9999, key: 'x' })),
};

//// step: notifications
const granted = await invoke('plugin:notification|is_permission_granted');
const before = Notification.permission;
const requested = await Notification.requestPermission();
const shown = await new Promise((resolve) => {
  const n = new Notification('Page notification', { body: 'from the page' });
  n.onshow = () => resolve('show');
  n.onerror = () => resolve('error');
  setTimeout(() => resolve('timeout'), 8000);
});
return {
  granted, before, requested, after: Notification.permission, shown,
  direct: await outcome(invoke('plugin:notification|notify', { options: { title: 'Direct notification', body: 'b' } })),
};

//// step: dialog
const options = { options: { defaultPath: 'products-export.csv', filters: [{ name: 'CSV', extensions: ['csv'] }] } };
const other = { options: { defaultPath: 'notes.json', filters: [{ name: 'JSON', extensions: ['json'] }] } };
return {
  dismissed: await outcome(invoke('plugin:dialog|save', options)),
  chosen: await outcome(invoke('plugin:dialog|save', options)),
  again: await outcome(invoke('plugin:dialog|save', options)),
  otherKind: await outcome(invoke('plugin:dialog|save', other)),
};

//// step: file_input_dismissed
// A page's file input opens the window's open dialog (answered with Cancel here, so the input says
// so and holds no file). Each pick is a step of its own: the click must be the step's first act,
// while it still counts as the user's gesture.
const input = Object.assign(document.createElement('input'), { type: 'file', accept: '.csv,text/csv', id: 'picker' });
document.body.append(input);
const told = pickOutcome(input);
input.click();
return { told: await told, files: [...input.files].map((f) => f.name) };

//// step: file_input_picked
// The same input again: the dialog, shown a second time, picks a CSV file.
const input = document.getElementById('picker');
const told = pickOutcome(input);
input.click();
return { told: await told, files: [...input.files].map((f) => f.name) };

//// step: file_input_any
// An input that takes several files of any kind: nothing of the last input's filter is left, so a
// JSON file can be picked.
const input = Object.assign(document.createElement('input'), { type: 'file', multiple: true });
document.body.append(input);
const told = pickOutcome(input);
input.click();
const files = await told.then(() => [...input.files].map((f) => f.name));
document.getElementById('picker').remove();
input.remove();
return { told: await told, files };

//// step: opener
return {
  https: await outcome(invoke('plugin:opener|open_url', { url: 'https://example.com/opened' })),
  mailto: await outcome(invoke('plugin:opener|open_url', { url: 'mailto:someone@example.com' })),
  file: await outcome(invoke('plugin:opener|open_url', { url: 'file:///etc/passwd' })),
  withProgram: await outcome(invoke('plugin:opener|open_url', { url: 'https://example.com/x', with: '/bin/sh' })),
};

//// step: files
const get = async (path) => {
  const r = await fetch(path);
  return { status: r.status, type: r.headers.get('content-type'), csp: r.headers.get('content-security-policy'), body: await r.text() };
};
const index = await get('/index.html');
const root = await get('/');
const history = await get('/history');
const historySlash = await get('/history/');
const unknownAsset = await get('/assets/x.js');
const src = document.querySelector('script[type=module]')?.getAttribute('src');
const module = src ? await get(src) : null;
return {
  indexStatus: index.status, indexType: index.type, indexCsp: index.csp,
  hasRoot: index.body.includes('id="root"'),
  rootSame: root.body === index.body,
  historySame: history.body === index.body && historySlash.body === index.body,
  historyType: history.type,
  unknownSame: unknownAsset.body === index.body, unknownType: unknownAsset.type,
  moduleType: module?.type, moduleIsIndex: module ? module.body === index.body : null,
};

//// step: held_answers
// A large answer asked for by address (fetchLarge) is held for the page and fetched once; a small
// one still comes through the bridge. A guessed address, a second fetch and a frame of another
// origin get nothing, and the frame's attempt leaves the answer for the page.
const rid = await invoke('plugin:store|load', { path: 'stores.json' });
await invoke('plugin:store|set', { rid, key: 'large', value: 'ä€'.repeat(3) + 'x'.repeat(1200000) });
const ask = async (key, fetchLarge) =>
  window.webkit.messageHandlers.velmorada.postMessage(
    JSON.stringify({ cmd: 'plugin:store|get', args: { rid, key }, ...(fetchLarge === undefined ? {} : { fetchLarge }) }),
  );
const status = (url) => fetch(url).then((r) => r.status, () => 'failed');
// A held answer comes in gzip form, inflated as the page's worker does.
const inflated = (r) => new Response(r.body.pipeThrough(new DecompressionStream('gzip'))).text();
const plain = await ask('large');
const asked = JSON.parse(await ask('large', true));
const fetched = await fetch(asked.fetch);
const body = await inflated(fetched);
const again = await status(asked.fetch);
const guessed = await status('/_answer/' + '0'.repeat(32));
const fresh = JSON.parse(await ask('large', true));
const foreign = await frameMessage((f) => {
  f.setAttribute('sandbox', 'allow-scripts');
  f.srcdoc = `<script>fetch(${JSON.stringify(fresh.fetch)}).then((r) => r.text()).then(
    (t) => parent.postMessage('read ' + t.length, '*'), () => parent.postMessage('failed', '*'));<\/script>`;
});
const afterForeign = await fetch(fresh.fetch).then(inflated, () => 'failed');
const small = JSON.parse(await ask('keepMe', true));
await invoke('plugin:store|delete', { rid, key: 'large' });
return {
  plainChars: plain.length,
  askedKeys: Object.keys(asked),
  address: /^velmorada:\/\/app\/_answer\/[0-9a-f]{32}$/.test(asked.fetch),
  fetchedSame: body === plain,
  type: fetched.headers.get('content-type'),
  cache: fetched.headers.get('cache-control'),
  again, guessed, foreign,
  afterForeignSame: afterForeign === plain,
  small,
};

//// step: posted_parts
// A large message posted in parts and then named by its address is the message itself; the
// address takes no more once used, a guessed one and a frame of another origin are refused, and
// the frame's attempt adds nothing to the page's message.
const rid = await invoke('plugin:store|load', { path: 'stores.json' });
const value = 'ä€'.repeat(3) + 'x'.repeat(2500000);
const message = JSON.stringify({ cmd: 'plugin:store|set', args: { rid, key: 'posted', value } });
const bridge = (text) => window.webkit.messageHandlers.velmorada.postMessage(text).then(JSON.parse);
const postPart = (url, body) => fetch(url, { method: 'POST', body }).then((r) => (r.ok ? r.text() : `status ${r.status}`), () => 'failed');
const cut = [0, 1000000, 2000003, message.length];
const address = await postPart('velmorada://app/_post/', message.slice(cut[0], cut[1]));
const second = await postPart(address, message.slice(cut[1], cut[2]));
const foreign = await frameMessage((f) => {
  f.setAttribute('sandbox', 'allow-scripts');
  f.srcdoc = `<script>fetch(${JSON.stringify(address)}, { method: 'POST', body: 'injected' }).then(
    (r) => parent.postMessage(r.ok ? 'added' : 'status ' + r.status, '*'), () => parent.postMessage('failed', '*'));<\/script>`;
});
const read = await fetch(address).then((r) => r.status, () => 'failed');
await postPart(address, message.slice(cut[2], cut[3]));
const set = await bridge(JSON.stringify({ posted: address }));
const got = await invoke('plugin:store|get', { rid, key: 'posted' });
const again = await bridge(JSON.stringify({ posted: address }));
const afterUse = await postPart(address, 'more');
const guessed = await postPart('velmorada://app/_post/' + '0'.repeat(32), 'x');
const guessedMessage = await bridge(JSON.stringify({ posted: 'velmorada://app/_post/' + '0'.repeat(32) }));
await invoke('plugin:store|delete', { rid, key: 'posted' });
return {
  address: /^velmorada:\/\/app\/_post\/[0-9a-f]{32}$/.test(address),
  second, foreign, read, set: set.ok,
  same: got === value,
  again, afterUse, guessed, guessedMessage,
};

//// step: held_lines
// A plan asked for with its lines held (holdLines) names an address in place of each part's
// lines; the rest of the plan is the plan. The lines are read there by number as often as asked,
// go in place of the address in a message that names it (heldArgs), and are gone once let go; a
// frame of another origin neither reads nor lets them go, and an address that holds nothing fails
// the message with why instead of sending anything.
const bridge = (text) => window.webkit.messageHandlers.velmorada.postMessage(text).then(JSON.parse);
const args = {
  headers: ['handle', 'title', 'TYPE', 'ORDER', 'id', 'COMMAND'],
  rows: [['tee', 'Tee "one"', 'PRODUCT', '', '', 'CREATE'], ['cap', 'Cap', 'PRODUCT', '', '', 'CREATE']],
  productMetafieldDefs: [], variantMetafieldDefs: [], metaobjectLabels: [], categoryLabels: [], variantProducts: [],
};
const plain = await bridge(JSON.stringify({ cmd: 'build_import_plan', args }));
const held = await bridge(JSON.stringify({ cmd: 'build_import_plan', args, holdLines: true }));
const address = held.value?.upsert?.jsonl;
const lines = (url) => fetch(url).then((r) => (r.ok ? r.json() : `status ${r.status}`), () => 'failed');
const read = await lines(`${address}?n=2,1,3`);
const badQuery = await lines(`${address}?n=0`);
const foreign = await frameMessage((f) => {
  f.setAttribute('sandbox', 'allow-scripts');
  f.srcdoc = `<script>Promise.all([fetch(${JSON.stringify(address + '?n=1')}), fetch(${JSON.stringify(address)}, { method: 'DELETE' })])
    .then(() => parent.postMessage('reached', '*'), () => parent.postMessage('failed', '*'));<\/script>`;
});
const readAgain = await lines(`${address}?n=1`);
// The held lines go in place of the address: the command reads them (and turns the domain away).
const start = (jsonlContent, held = true) => bridge(JSON.stringify({
  cmd: 'start_bulk_import',
  args: { domain: 'not a store', token: 'x', mutationString: 'mutation m', jsonlContent },
  ...(held ? { heldArgs: ['jsonlContent'] } : {}),
}));
const started = await start(address);
const letGo = await fetch(address, { method: 'DELETE' }).then((r) => r.status, () => 'failed');
const afterLetGo = await lines(`${address}?n=1`);
const startAfterLetGo = await start(address);
const plainLines = plain.value.upsert.jsonl.split('\n');
const startOfText = await start(plain.value.upsert.jsonl, false);
return {
  address: /^velmorada:\/\/app\/_lines\/[0-9a-f]{32}$/.test(address),
  restSame: JSON.stringify({ ...held.value, upsert: { ...held.value.upsert, jsonl: '' } }) ===
    JSON.stringify({ ...plain.value, upsert: { ...plain.value.upsert, jsonl: '' } }),
  readSame: JSON.stringify(read) === JSON.stringify([plainLines[1], plainLines[0], plainLines[2] ?? null]),
  readAgainSame: JSON.stringify(readAgain) === JSON.stringify([plainLines[0]]),
  badQuery, foreign, started, letGo, afterLetGo, startAfterLetGo, startOfText,
};

//// step: frames
const probe = `<script>
  const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.velmorada;
  let parentBridge;
  try { parentBridge = typeof parent.webkit; } catch (e) { parentBridge = 'blocked'; }
  parent.postMessage({ own: typeof h, parentBridge }, '*');
<\/script>`;
return {
  sandboxed: await frameMessage((f) => { f.setAttribute('sandbox', 'allow-scripts'); f.srcdoc = probe; }),
  sameOrigin: await frameMessage((f) => { f.srcdoc = probe; }),
  dataUrl: await frameMessage((f) => { f.src = 'data:text/html,' + encodeURIComponent(probe); }, 1500),
};

//// step: navigate_away
const before = location.href;
location.href = 'https://example.com/away';
await sleep(700);
const link = document.createElement('a');
link.href = 'https://example.com/link';
link.textContent = 'link';
document.body.append(link);
link.click();
link.remove();
await sleep(700);
return { before, after: location.href };

//// step: reload_history then=load
setTimeout(() => location.assign('/history'), 50);
return { navigating: '/history' };

//// step: after_reload
return {
  loaded: performance.getEntriesByType('navigation')[0]?.name,
  mounted: await mounted(),
  bridge: typeof window.webkit?.messageHandlers?.velmorada?.postMessage,
  rid: await outcome(invoke('plugin:store|load', { path: 'stores.json' })),
};

//// step: leave then=load
setTimeout(() => location.assign('about:blank'), 50);
return { navigating: 'about:blank' };

//// step: blank_page
return { url: location.href, bridge: typeof window.webkit };

//// step: foreign_post world=velmorada-bridge
const reply = await window.webkit.messageHandlers.velmorada.postMessage(
  JSON.stringify({ cmd: 'plugin:app|version', args: { secret: 'do-not-log-this' } }),
);
return { url: location.href, reply: JSON.parse(reply) };
