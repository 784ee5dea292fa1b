// Browser tests of the built interface: Debian's Chromium driven by
// playwright-core against ui/dist, served on 127.0.0.1, with the native side
// replaced by a scripted bridge. Prints "N passed, M failed" last and exits
// non-zero on any failure.
//   node e2e/run.mjs [FILTER]              builds the harness page, runs every test
//                                          (or those whose name contains FILTER)
//   node e2e/run.mjs --prepare             only builds the harness page
//   node e2e/run.mjs --group NAME [FILTER] runs one file's tests against the harness
//                                          page built before (ctest runs each file as a
//                                          test of its own, so each has its own timeout)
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

// One group per test file, in the order they run when all run together.
const groups = {
  app: appTests,
  followups: followupTests,
  history: historyTests,
  connect: connectTests,
  import: importTests,
  export: exportTests,
  translations: translationsTests,
  keptSetup: keptSetupTests,
  keptImport: keptImportTests,
  dashboard: dashboardTests,
  a11y: a11yTests,
};

async function main() {
  if (!fs.existsSync(path.join(dist, 'index.html'))) {
    console.error('ui/dist is missing: run `npm run build` first');
    process.exit(2);
  }
  if (!fs.existsSync(CHROMIUM)) {
    console.error(`${CHROMIUM} not found (Debian package chromium)`);
    process.exit(2);
  }
  const args = process.argv.slice(2);
  const prepare = args[0] === '--prepare';
  const group = args[0] === '--group' ? args[1] : undefined;
  const only = group === undefined ? args[0] : args[2];
  if (group !== undefined && !(group in groups)) {
    console.error(`no test group ${group}; the groups are ${Object.keys(groups).join(', ')}`);
    process.exit(2);
  }
  if (group === undefined) {
    await build({ configFile: path.join(here, 'harness/vite.config.ts') });
    if (prepare) return;
  } else if (!fs.existsSync(path.join(harnessDist, 'index.html'))) {
    console.error('e2e/.harness-dist is missing: run `node e2e/run.mjs --prepare` first');
    process.exit(2);
  }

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

  const chosen = group === undefined ? Object.values(groups).flat() : groups[group];
  const tests = chosen.filter((t) => !only || t.name.includes(only));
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
