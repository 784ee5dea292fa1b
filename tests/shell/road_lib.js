// Helpers every road step has in front of it (see road_driver.cpp). They act on the page as a user
// does: find what is shown by its text or label, click it, type into it, and wait for the screen to
// change. Each wait fails with a message that says what it waited for.

//// prelude
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const shown = (el) => el instanceof Element && el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';

/** Waits until check() gives a truthy value and returns it; throws "timed out waiting for WHAT". */
const until = async (what, check, ms = 20000) => {
  const end = Date.now() + ms;
  for (;;) {
    let value;
    try {
      value = check();
    } catch {
      value = undefined;
    }
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
};

const squash = (s) => (s ?? '').replace(/\s+/g, ' ').trim();

/** The innermost shown elements whose text is `text` (a string, compared squashed, or a RegExp). */
const byText = (text, selector = '*') => {
  const matches = (el) => {
    const t = squash(el.textContent);
    return typeof text === 'string' ? t === text : text.test(t);
  };
  const all = [...document.querySelectorAll(selector)].filter((el) => shown(el) && matches(el));
  return all.filter((el) => !all.some((other) => other !== el && el.contains(other)));
};

/** Waits for text anywhere on screen. */
const see = (text, ms) =>
  until(`${JSON.stringify(String(text))} on screen`, () =>
    typeof text === 'string' ? document.body.innerText.includes(text) : text.test(document.body.innerText), ms);

/** Clicks the enabled button, link or item showing `text`. */
const click = async (text, ms) => {
  const clickable = 'button, a, [role=button], [role=menuitem], [role=option], [role=tab], [role=link]';
  const el = await until(`something to click showing ${JSON.stringify(String(text))}`, () =>
    byText(text, clickable).find((e) => !e.disabled && e.getAttribute('aria-disabled') !== 'true'), ms);
  el.scrollIntoView({ block: 'center' });
  el.click();
  return el;
};

/** Types into the field labelled `label`, the way the interface's inputs hear typing. */
const fill = async (label, value) => {
  const input = await until(`a field labelled ${JSON.stringify(label)}`, () => {
    const l = byText(label, 'label')[0];
    if (l) return l.htmlFor ? document.getElementById(l.htmlFor) : l.querySelector('input, textarea');
    // A field without a visible label names itself with aria-label.
    return [...document.querySelectorAll('input, textarea')].find((f) => f.getAttribute('aria-label') === label);
  });
  const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(input), 'value').set;
  input.focus();
  setter.call(input, value);
  input.dispatchEvent(new Event('input', { bubbles: true }));
  return input;
};

/** Waits until the interface shows `path`. */
const at = (path, ms) => until(`the screen ${path} (now ${location.pathname})`, () => location.pathname === path, ms);

/** Connects the store test-shop with a pasted token and waits for its dashboard naming `shopName`. */
const connectByToken = async (shopName) => {
  await see('Connect your store');
  await fill('Store domain', 'test-shop');
  await click('Advanced: paste Admin API token instead');
  await fill('Admin API access token', 'shpat_road_token_0123456789abcdef');
  await click('Connect with token');
  await at('/dashboard');
  await see(shopName);
};

/** The rows of the first shown table, as lists of squashed cell texts. */
const tableRows = () =>
  [...(document.querySelector('table')?.querySelectorAll('tbody tr') ?? [])].map((tr) =>
    [...tr.querySelectorAll('td')].map((td) => squash(td.textContent)));

/** Picks `option` (text or RegExp) in the drop-down list labelled `label`, as a user does. */
const choose = async (label, option) => {
  const trigger = await until(`a list labelled ${JSON.stringify(label)}`, () =>
    [...document.querySelectorAll('[role=combobox]')].find((e) => e.getAttribute('aria-label') === label && shown(e) && !e.disabled));
  trigger.click();
  // Only the list's own options: the same words may name a link elsewhere on screen.
  const item = await until(`the option ${String(option)} of ${JSON.stringify(label)}`, () => byText(option, '[role=option]')[0]);
  item.click();
  await until(`${JSON.stringify(label)} to show ${String(option)}`, () =>
    typeof option === 'string' ? squash(trigger.textContent).startsWith(option) : option.test(squash(trigger.textContent)));
};

/**
 * Asks the driver for what lies outside the program (see driver/road_calls.hpp): only in a step
 * run in the script world "road" (`//// step: NAME world=road`). Throws the driver's error.
 */
const driver = async (op, args = {}) => {
  const handler = window.webkit?.messageHandlers?.road;
  if (!handler) throw new Error(`driver(${op}) is only there in a step run with world=road`);
  const answer = JSON.parse(await handler.postMessage(JSON.stringify({ op, ...args })));
  if ('error' in answer) throw new Error(`driver(${op}): ${answer.error}`);
  return answer.value;
};

/** Waits until the browser was handed `n` pages and returns them all (a world=road step only). */
const browserPages = async (n, ms = 20000) => {
  for (const end = Date.now() + ms; ; await sleep(100)) {
    const urls = await driver('opened');
    if (urls.length >= n) return urls;
    if (Date.now() > end) throw new Error(`${n} page(s) expected in the browser, got ${JSON.stringify(urls)}`);
  }
};

/**
 * CSV text as records of cells, each cell {text, start, end} with the offsets of its raw text
 * (quotes included), the way a spreadsheet reads it: quoted cells may hold commas, doubled quotes
 * and line breaks; records end at CRLF or LF; a last line break adds no record.
 */
const csvCells = (text) => {
  const records = [];
  let record = [];
  let i = 0;
  for (;;) {
    const start = i;
    let value = '';
    if (text[i] === '"') {
      i += 1;
      for (;;) {
        if (i >= text.length) throw new Error(`unclosed quote in the cell starting at ${start}`);
        if (text[i] === '"') {
          if (text[i + 1] === '"') {
            value += '"';
            i += 2;
            continue;
          }
          i += 1;
          break;
        }
        value += text[i++];
      }
    } else {
      while (i < text.length && text[i] !== ',' && text[i] !== '\n' && text[i] !== '\r') value += text[i++];
    }
    record.push({ text: value, start, end: i });
    if (text[i] === ',') {
      i += 1;
      continue;
    }
    records.push(record);
    record = [];
    if (text[i] === '\r') i += 1;
    if (text[i] === '\n') i += 1;
    if (i >= text.length) return records;
  }
};

/** CSV text as its header and rows, each row an object from header to cell text. */
const csvTable = (text) => {
  const [head = [], ...rest] = csvCells(text).map((r) => r.map((c) => c.text));
  return { header: head, rows: rest.map((cells) => Object.fromEntries(head.map((h, k) => [h, cells[k]]))) };
};

/** The text with one cell (data row `row`, 0 the first after the header; column by its header) changed. */
const editCell = (text, row, column, value) => {
  const records = csvCells(text);
  const k = records[0].findIndex((c) => c.text === column);
  const cell = records[row + 1]?.[k];
  if (k < 0 || !cell) throw new Error(`no cell in row ${row} under ${column}`);
  const raw = /[",\r\n]/.test(value) ? `"${value.replaceAll('"', '""')}"` : value;
  return text.slice(0, cell.start) + raw + text.slice(cell.end);
};

/**
 * Fails with both sides named unless `got` equals `expected` (compared as JSON); for two objects
 * it names the members that differ.
 */
const same = (what, got, expected) => {
  const text = JSON.stringify;
  if (text(got) === text(expected)) return got;
  const plain = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
  if (plain(got) && plain(expected)) {
    const keys = [...new Set([...Object.keys(expected), ...Object.keys(got)])];
    const wrong = keys.filter((k) => text(got[k]) !== text(expected[k]));
    if (wrong.length > 0)
      throw new Error(`${what}: ${wrong.map((k) => `${k} is ${text(got[k])}, expected ${text(expected[k])}`).join('; ')}`);
  }
  throw new Error(`${what} is ${text(got)}, expected ${text(expected)}`);
};
