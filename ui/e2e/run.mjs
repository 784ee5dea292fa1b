// Browser tests of the built interface: Debian's Chromium driven by
// playwright-core against ui/dist, served on 127.0.0.1, with the native side
// replaced by a scripted bridge. Prints "N passed, M failed" last and exits
// non-zero on any failure.
import fs from 'node:fs';
import path from 'node:path';
import { build } from 'vite';
import { chromium } from 'playwright-core';
import { startServer } from './server.mjs';
import { openPage } from './lib.mjs';
import appTests from './app.test.mjs';
import followupTests from './followups.test.mjs';
import historyTests from './history.test.mjs';
import connectTests from './connect.test.mjs';
import importTests from './import.test.mjs';
import exportTests from './export.test.mjs';
import translationsTests from './translations.test.mjs';
import keptSetupTests from './keptSetup.test.mjs';
import keptImportTests from './keptImport.test.mjs';
import dashboardTests from './dashboard.test.mjs';
import a11yTests from './a11y.test.mjs';

const here = import.meta.dirname;
const ui = path.resolve(here, '..');
const dist = path.join(ui, 'dist');
const harnessDist = path.join(here, '.harness-dist');
const CHROMIUM = '/usr/bin/chromium';

async function main() {
  if (!fs.existsSync(path.join(dist, 'index.html'))) {
    console.error('ui/dist is missing: run `npm run build` first');
    process.exit(2);
  }
  if (!fs.existsSync(CHROMIUM)) {
    console.error(`${CHROMIUM} not found (Debian package chromium)`);
    process.exit(2);
  }
  await build({ configFile: path.join(here, 'harness/vite.config.ts') });

  const appServer = await startServer(dist);
  const harnessServer = await startServer(harnessDist);
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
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

  const only = process.argv[2];
  const tests = [
    ...appTests,
    ...followupTests,
    ...historyTests,
    ...connectTests,
    ...importTests,
    ...exportTests,
    ...translationsTests,
    ...keptSetupTests,
    ...keptImportTests,
    ...dashboardTests,
    ...a11yTests,
  ].filter((t) => !only || t.name.includes(only));
  let passed = 0;
  let failed = 0;
  for (const test of tests) {
    const opened = [];
    const t = {
      open: async (backend, urlPath, { harness = false, colorScheme } = {}) => {
        const baseUrl = harness ? harnessServer.url : appServer.url;
        const app = await openPage(browser, backend, { baseUrl, colorScheme });
        opened.push(app);
        await app.goto(urlPath);
        return app;
      },
      openUnloaded: async (backend, { harness = false } = {}) => {
        const app = await openPage(browser, backend, { baseUrl: harness ? harnessServer.url : appServer.url });
        opened.push(app);
        return app;
      },
    };
    const started = Date.now();
    try {
      await test.fn(t);
      passed++;
      console.log(`ok - ${test.name} (${Date.now() - started} ms)`);
    } catch (e) {
      failed++;
      console.log(`FAIL - ${test.name}: ${e?.stack ?? e}`);
      for (const app of opened) {
        const tail = app.consoleLines.slice(-15).join('\n    ');
        if (tail) console.log(`    console:\n    ${tail}`);
      }
    } finally {
      for (const app of opened) await app.close().catch(() => {});
    }
  }

  await browser.close();
  await appServer.close();
  await harnessServer.close();
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

main().catch((e) => {
  console.error(e);
  console.log('0 passed, 1 failed');
  process.exit(1);
});
