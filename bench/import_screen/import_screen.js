// The product import screen with a large file, walked in the real window as a user meets it:
// connect, open Import, pick the file through the open dialog, wait for the plan's counts. Run by
// run.py (which writes the file, samples the web process's memory and prints the figures); the
// steps measure in the page and report with console lines "BENCH {json}".
//
// In the page: every answer of build_import_plan is timed as the page's code takes it up (the
// parse of the reply text begins); the screen counts as showing the plan once the count cards are
// there and the apply button no longer says "Building plan…", and as painted at the next frame.
// The longest block is the longest gap between animation frames from the pick to the painted
// counts (the window did not paint: the page's thread, or the window's own, was busy), and the
// longest wait of a 5 ms timer (the page's thread alone). The reference step then times
// JSON.parse of the plan's text, the least a page must do with the answer, and checks the counts
// shown against the plan's own.

//// section: fake
{"store": "store.json"}

//// section: dialogs
accept:products.csv

//// step: connect
await connectByToken('Bench Outfitters');
return { path: location.pathname };

//// step: instrument
// The shell's bridge handler is frozen, so the answer is timed where the page's code takes it up:
// the parse of the reply text in place (JSON.parse), or the reply handed to the worker (its text,
// or the address of the answer the shell holds, which the worker fetches and parses). The plan the
// screen got is kept as it is handed over (no copy of its own).
const bench = (window.__bench = { answers: [], plan: null, frames: [], shownAt: null, paintedAt: null, marks: [] });
// Where the walk stands, to place each long gap: the last mark before a gap began names what it
// came after (the chooser closed, the file shown, the plan's message posted, its answer).
const mark = (name) => {
  if (bench.watching) bench.marks.push([performance.now(), name]);
};
bench.mark = mark;
document.addEventListener('change', () => mark('file picked'), true);
document.addEventListener('velmorada-bridge:request', (event) => {
  const text = String(event.detail);
  if (text.includes('"build_import_plan"') || text.startsWith('{"posted"')) mark('plan posted');
});
const fetchPage = window.fetch;
window.fetch = function (url, init, ...rest) {
  if (String(url).startsWith('velmorada://app/_post/') && !bench.marks.some(([, n]) => n === 'parts posted'))
    mark('parts posted');
  return fetchPage.call(this, url, init, ...rest);
};
const isPlanReply = (text) => typeof text === 'string' && text.startsWith('{"ok":true,"value":{"upsert"');
const isHeldAnswer = (job) => typeof job === 'object' && job !== null && typeof job.fetch === 'string';
const parse = JSON.parse;
JSON.parse = function (text, reviver) {
  const plan = isPlanReply(text);
  if (plan) {
    bench.answers.push({ at: performance.now(), chars: text.length });
    mark('answer');
  }
  const value = parse.call(this, text, reviver);
  if (plan) bench.plan = value.value;
  return value;
};
const post = Worker.prototype.postMessage;
Worker.prototype.postMessage = function (message, ...rest) {
  if (isPlanReply(message) || isHeldAnswer(message)) {
    bench.answers.push({ at: performance.now(), chars: typeof message === 'string' ? message.length : null });
    mark('answer');
  }
  return post.call(this, message, ...rest);
};
const onmessage = Object.getOwnPropertyDescriptor(Worker.prototype, 'onmessage');
Object.defineProperty(Worker.prototype, 'onmessage', {
  configurable: true,
  get() {
    return onmessage.get.call(this);
  },
  set(handler) {
    onmessage.set.call(this, (event) => {
      const v = event.data?.decoded?.value;
      if (v && typeof v === 'object' && 'upsertProductCount' in v) bench.plan = v;
      return handler.call(this, event);
    });
  },
});
return { instrumented: true };

//// step: import_screen
await click('Import');
await at('/import');
await until('the drop zone', () => document.querySelector('[data-testid=import-drop-zone]'));
await until('the store lookups to end', () => !document.body.innerText.includes('fetching live metaobject labels…'));
await sleep(500);
return { path: location.pathname };

//// step: pick_to_counts
// The click opens the native open dialog (answered with the file); it comes first, while the step
// still counts as the user's gesture.
document.querySelector('[data-testid=import-drop-zone]').click();
const bench = window.__bench;
bench.pickedAt = performance.now();
let last = bench.pickedAt;
bench.watching = true;
const frame = (t) => {
  const now = performance.now();
  bench.frames.push(now - last);
  last = now;
  if (bench.watching) requestAnimationFrame(frame);
};
requestAnimationFrame(frame);
// The page's own thread, apart from painting: the longest wait of a 5 ms timer.
bench.ticks = [];
let tick = performance.now();
const ticker = setInterval(() => {
  const now = performance.now();
  bench.ticks.push([now - tick, now]);
  tick = now;
  if (!bench.watching) clearInterval(ticker);
}, 5);
const settled = () => {
  const cards = document.querySelector('[data-testid=import-count-cards]');
  const apply = document.querySelector('[data-testid=import-apply]');
  return cards && apply && !/Building plan/.test(apply.textContent) && bench.answers.length > 0;
};
const observer = new MutationObserver(() => {
  if (!bench.marks.some(([, n]) => n === 'file shown') && document.querySelector('[data-testid=import-file-bar]'))
    bench.mark('file shown');
  if (bench.shownAt !== null || !settled()) return;
  bench.shownAt = performance.now();
  bench.mark('counts shown');
  requestAnimationFrame(() => {
    bench.paintedAt = performance.now();
    observer.disconnect();
  });
});
observer.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true });
// One step from the pick to the counts: the driver keeps a picture of the window after each step,
// and writing it holds the window's main thread for tens of milliseconds, which is not the screen's.
await until('the picked file', () => document.querySelector('[data-testid=import-file-bar]'), 40000);
await until('the plan\'s counts', () => bench.paintedAt !== null, 45000);
// A few frames more, so a block right after the counts is seen too.
await sleep(300);
bench.watching = false;
const answer = bench.answers[bench.answers.length - 1];
const longest = Math.max(...bench.frames);
const afterAnswer = [];
{
  let t = bench.pickedAt;
  for (const gap of bench.frames) {
    t += gap;
    if (t > answer.at) afterAnswer.push(gap);
  }
}
const figures = {
  // Wall-clock times (ms since the epoch) of the pick, the answer and the painted counts, to place
  // run.py's memory samples.
  wall: [bench.pickedAt, answer.at, bench.paintedAt].map((t) => performance.timeOrigin + t),
  builds: bench.answers.length,
  // Parts of the plan whose lines the shell holds, the plan carrying their address instead.
  linesHeld: Object.values(bench.plan ?? {}).filter((p) => typeof p?.jsonl === 'string' && p.jsonl.startsWith('velmorada://app/_lines/')).length,
  answerChars: answer.chars,
  heldAnswer: answer.chars === null,
  pickToAnswerMs: answer.at - bench.pickedAt,
  answerToCountsMs: bench.paintedAt - answer.at,
  answerToDomMs: bench.shownAt - answer.at,
  longestGapMs: longest,
  longestGapAfterAnswerMs: afterAnswer.length ? Math.max(...afterAnswer) : 0,
  frames: bench.frames.length,
  longestTaskGapMs: Math.max(...bench.ticks.map(([gap]) => gap)),
  worstTicks: [...bench.ticks].sort((a, b) => b[0] - a[0]).slice(0, 4).map(([gap, end]) => [Math.round(gap), Math.round(end - answer.at)]),
  // The longest gaps, each with where it ended, from the answer, and the last mark before it began.
  worst: (() => {
    let t = bench.pickedAt;
    const after = (start) => bench.marks.filter(([at]) => at <= start).pop()?.[1] ?? 'the pick';
    const ends = bench.frames.map((gap) => [gap, (t += gap) - answer.at, after(t - gap)]);
    return ends
      .sort((a, b) => b[0] - a[0])
      .slice(0, 6)
      .map(([gap, end, mark]) => [Math.round(gap), Math.round(end), mark]);
  })(),
  marks: bench.marks.map(([at, name]) => [name, Math.round(at - answer.at)]),
};
console.log(`BENCH screen ${JSON.stringify(figures)}`);
return figures;

//// step: reference
// The least a page does with the answer: parse it (a text of the same plan, written again here).
// The counts on screen must be the plan's; run.py checks them against the planner's log as well.
const bench = window.__bench;
const plan = bench.plan;
if (!plan) throw new Error('no plan was handed to the screen');
let text = JSON.stringify({ ok: true, value: plan });
const started = performance.now();
const parsed = JSON.parse(text);
const parseMs = performance.now() - started;
const chars = text.length;
text = null;
const count = (title) => squash(document.querySelector(`[data-testid="count-${title}"] .text-xl`)?.textContent);
const onScreen = Object.fromEntries(['Upsert', 'Delete', 'Del. variants', 'Metafields', 'Unchanged', 'Skipped'].map((t) => [t, count(t)]));
const n = (v) => new Intl.NumberFormat().format(v);
same('the counts shown', onScreen, {
  Upsert: n(parsed.value.upsertProductCount),
  Delete: n(parsed.value.deleteProductCount),
  'Del. variants': n(parsed.value.variantDeleteCount),
  Metafields: n(parsed.value.metafieldsCount),
  Unchanged: n(parsed.value.skippedUnchangedRows),
  Skipped: n(parsed.value.skippedRows),
});
const digits = (v) => Number(v.replace(/[^0-9]/g, ''));
const figures = {
  parseMs,
  chars,
  shown: { upsert: digits(onScreen.Upsert), delete: digits(onScreen.Delete), variantDelete: digits(onScreen['Del. variants']),
    skipped: digits(onScreen.Skipped), unchanged: digits(onScreen.Unchanged) },
  upserts: plan.upsertProductCount,
  metafields: plan.metafieldsCount,
  coercionErrors: plan.coercionErrors.length,
  guardWarnings: plan.guardWarnings.length,
};
console.log(`BENCH reference ${JSON.stringify(figures)}`);
return figures;
