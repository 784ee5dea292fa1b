// Benchmark, not a test: how soon the start-up card is in the page and
// painted, and how long the main thread is busy after a theme change or a
// job-list refresh. Prints the figures; run on demand with `npm run bench`.
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { bulkOp, FakeBackend, pageInitScript } from '../e2e/backend.mjs';
import { startServer } from '../e2e/server.mjs';

const RUNS = Number(process.env.RUNS ?? 15);
const dist = path.resolve(import.meta.dirname, '../dist');
if (!fs.existsSync(path.join(dist, 'index.html'))) throw new Error('run `npm run build` first');

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const max = (xs) => Math.max(...xs);
const fmt = (xs) =>
  xs.length ? `median ${median(xs).toFixed(1)} ms, max ${max(xs).toFixed(1)} ms (${xs.length} runs)` : 'not reported';

const server = await startServer(dist);
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: [
    '--headless',
    '--no-sandbox',
    '--disable-gpu',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
  ],
});

function backend() {
  const b = new FakeBackend();
  b.addShop('alpha.myshopify.com', {
    ops: Array.from({ length: 10 }, (_, i) => bulkOp(i + 1, { status: i === 0 ? 'Running' : 'Completed' })),
  });
  b.setFile({ ...b.file, currentStoreId: 'alpha.myshopify.com' });
  return b;
}

async function page(b, { fakeClock = false } = {}) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, baseURL: server.url });
  const p = await context.newPage();
  if (fakeClock) await p.clock.install();
  await p.exposeFunction('__velmoradaBridge', (m) => b.handle(m));
  await p.addInitScript(pageInitScript);
  await p.addInitScript(() => {
    window.__longTasks = [];
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.__longTasks.push(e.duration);
    }).observe({ type: 'longtask', buffered: true });
    new MutationObserver((_, obs) => {
      if (document.querySelector('[data-testid="loading-card"]')) {
        window.__cardAt = performance.now();
        requestAnimationFrame(() => (window.__cardFrameAt = performance.now()));
        obs.disconnect();
      }
    }).observe(document, { childList: true, subtree: true });
  });
  return { context, p };
}

const cardAt = [];
const frameAt = [];
const paintAt = [];
const domReady = [];
for (let i = 0; i < RUNS; i++) {
  const b = backend();
  const gate = b.gate('plugin:store|load');
  const { context, p } = await page(b);
  await p.goto('/');
  await p.getByText('Loading…').waitFor();
  const m = await p.evaluate(() => ({
    card: window.__cardAt,
    frame: window.__cardFrameAt,
    fcp: performance.getEntriesByName('first-contentful-paint')[0]?.startTime,
    dcl: performance.getEntriesByType('navigation')[0].domContentLoadedEventStart,
  }));
  cardAt.push(m.card);
  frameAt.push(m.frame - m.card);
  if (m.fcp !== undefined) paintAt.push(m.fcp - m.card);
  domReady.push(m.dcl);
  gate.release();
  await context.close();
}
console.log(`start-up card in the DOM after navigation start: ${fmt(cardAt)}`);
console.log(`DOMContentLoaded: ${fmt(domReady)}`);
console.log(`card in the DOM to the next animation frame: ${fmt(frameAt)}`);
console.log(`card in the DOM to first contentful paint: ${fmt(paintAt)}`);

// Theme changes and list refreshes: main-thread time until the next frame.
{
  const b = backend();
  const { context, p } = await page(b, { fakeClock: true });
  await p.goto('/history');
  await p.getByRole('heading', { name: 'History' }).waitFor();
  const toggles = [];
  for (let i = 0; i < RUNS * 2; i++) {
    const name = i % 2 === 0 ? 'Dark' : 'Light';
    await p.evaluate(() => {
      window.__t0 = performance.now();
      requestAnimationFrame(() => requestAnimationFrame(() => (window.__t1 = performance.now())));
    });
    await p.getByRole('button', { name, exact: true }).click();
    await p.waitForFunction(() => window.__t1 !== undefined);
    toggles.push(
      await p.evaluate(() => {
        const d = window.__t1 - window.__t0;
        window.__t1 = undefined;
        return d;
      }),
    );
  }
  console.log(`theme change, click to second frame: ${fmt(toggles)}`);
  // Job-list refreshes on the 10 s timer (one operation stays active).
  await p.evaluate(() => (window.__longTasks.length = 0));
  const fetchTimes = [];
  for (let i = 0; i < RUNS; i++) {
    const before = b.callsOf('get_bulk_operations').length;
    const t0 = Date.now();
    await p.clock.fastForward(10_000);
    while (b.callsOf('get_bulk_operations').length === before) await new Promise((r) => setTimeout(r, 5));
    await p.evaluate(() => new Promise((r) => setTimeout(r, 0)));
    fetchTimes.push(Date.now() - t0);
  }
  console.log(`job-list refresh, tick to painted frame (includes the bridge round trip): ${fmt(fetchTimes)}`);
  const lt = await p.evaluate(() => window.__longTasks);
  console.log(
    `long tasks (>50 ms) during the refreshes: ${lt.length}${lt.length ? `, max ${max(lt).toFixed(1)} ms` : ''}`,
  );
  await context.close();
}

await browser.close();
await server.close();
