// Helpers shared by the browser tests: a page wired to a FakeBackend, a
// paused fake clock, and polling from the Node side (the page's own timers
// are fake, so waiting must not depend on them).
import { pageInitScript } from './backend.mjs';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function waitFor(check, what = 'condition', timeoutMs = 5000) {
  const end = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      const v = await check();
      if (v) return v;
    } catch (e) {
      last = e;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}${last ? `: ${last.message ?? last}` : ''}`);
    await sleep(25);
  }
}

export function assert(cond, message) {
  if (!cond) throw new Error(message);
}

export function assertEqual(actual, expected, message) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${message}: expected ${e}, got ${a}`);
}

/**
 * A fresh browser context with the bridge stand-in and a fake clock. The
 * clock runs while the page loads and is paused by `settle`.
 */
export async function openPage(browser, backend, { baseUrl, colorScheme = 'light' }) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, baseURL: baseUrl, colorScheme });
  context.setDefaultTimeout(5000);
  const page = await context.newPage();
  const consoleLines = [];
  page.on('console', (m) => consoleLines.push(m.text()));
  page.on('pageerror', (e) => consoleLines.push(`pageerror: ${e.message}`));
  await page.exposeFunction('__velmoradaBridge', (message) => backend.handle(message));
  await page.exposeFunction('__velmoradaLines', (url, method) => backend.linesRequest(url, method));
  await page.addInitScript(pageInitScript);
  await page.clock.install({ time: new Date('2026-03-01T10:00:00Z') });
  const app = {
    page,
    context,
    consoleLines,
    async goto(path) {
      // Loading the page is not what the tests time; on a machine shared by
      // several builds it can take longer than the steps after it.
      await page.goto(path, { timeout: 30_000 });
    },
    /** Pauses the page clock once the page has loaded. */
    async pause() {
      // Far enough ahead that the page clock has not passed it by the time
      // the pause arrives, also on a busy machine.
      const now = await page.evaluate(() => Date.now());
      await page.clock.pauseAt(now + 1000);
    },
    /** Advances the page clock, firing the timers due on the way. */
    async advance(ms) {
      await page.clock.runFor(ms);
    },
    async close() {
      await context.close();
    },
  };
  return app;
}

/**
 * The texts on the page that are cut short (an ellipsis in place of their end) with no hover text
 * holding them whole, on themselves or the element around them.
 */
export async function cutWithoutHoverText(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('body *')]
      .filter((el) => {
        if (getComputedStyle(el).textOverflow !== 'ellipsis' || el.scrollWidth <= el.clientWidth) return false;
        if (el.getBoundingClientRect().width === 0) return false;
        const hover = el.closest('[title]')?.getAttribute('title') ?? '';
        return !hover.includes(el.innerText.trim());
      })
      .map((el) => el.innerText.trim()),
  );
}
