// Benchmark, not a test: reading a 20 MB, 100,000-row product CSV in the
// browser. Prints, from the same runs, our parser in one pass and in steps
// (the way the import screens read a file), beside the platform's own
// String.prototype.split over lines and commas (which knows no quoting, so it
// is a floor, not a competitor), and the longest stretch the main thread was
// busy during each, which is what decides whether input stays responsive.
// Run on demand: `node bench/csv-parse.mjs` (RUNS=n to change the count).
import path from 'node:path';
import { build } from 'esbuild';
import { chromium } from 'playwright-core';

const RUNS = Number(process.env.RUNS ?? 5);
const here = import.meta.dirname;

const bundle = await build({
  stdin: {
    contents: `
      export { parseCsvText } from './src/lib/csv/parseCsvText.ts';
      export { parseCsvTextInSteps } from './src/lib/csv/parseCsvTextInSteps.ts';`,
    resolveDir: path.resolve(here, '..'),
    loader: 'ts',
  },
  bundle: true,
  format: 'iife',
  globalName: 'csv',
  write: false,
});

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run'],
});
const page = await (await browser.newContext()).newPage();
await page.setContent('<!doctype html><title>csv</title>');
await page.addScriptTag({ content: bundle.outputFiles[0].text });

// A product export as the app writes it: product rows with their variant rows,
// quoted cells with commas, doubled quotes and line breaks in descriptions.
const size = await page.evaluate(() => {
  const header =
    'title,handle,vendor,productType,status,tags,description,category,sku,barcode,price,compareAtPrice,weight,weightUnit,option1Name,option1Value,image1Src,metafields.custom.colour,TYPE,ORDER,id,HASH,COMMAND';
  const lines = [header];
  for (let i = 0; i < 100_000; i++) {
    const product = i % 4 === 0;
    const desc = `"A sturdy ""everyday"" item, number ${i}.\nMachine washable; made with care. Soft fabric."`;
    lines.push(
      product
        ? `Product ${i} Classic Tee,product-${i},Acme Apparel,Shirts,ACTIVE,"summer, cotton, tee",${desc},Apparel & Accessories > Clothing > Shirts,,,,,,,Size,,https://cdn.example.com/files/p${i}.jpg,Red,PRODUCT,${i},gid://shopify/Product/${1000000 + i},9f86d081884c7d65,UPDATE`
        : `,,,,,,,,SKU-${i}-M,0123456789${i % 10},19.99,24.99,0.25,KILOGRAMS,,M,,,PRODUCT_VARIANT,${i},gid://shopify/ProductVariant/${2000000 + i},5d41402abc4b2a76,`,
    );
  }
  window.__text = `${lines.join('\r\n')}\r\n`;
  return window.__text.length;
});

const measure = (what) =>
  page.evaluate(async (what) => {
    const text = window.__text;
    // A probe ticking every few milliseconds: the longest gap between its
    // ticks is the longest time an input event would have waited.
    let last = performance.now();
    let longest = 0;
    const probe = setInterval(() => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
    }, 4);
    await new Promise((r) => setTimeout(r, 20));
    last = performance.now();
    longest = 0;
    const start = performance.now();
    let rows = 0;
    if (what === 'steps') rows = (await window.csv.parseCsvTextInSteps(text)).rows.length;
    else if (what === 'one pass') rows = window.csv.parseCsvText(text).rows.length;
    else rows = text.split('\r\n').map((l) => l.split(',')).length;
    const ms = performance.now() - start;
    await new Promise((r) => setTimeout(r, 20));
    clearInterval(probe);
    return { ms, longest: Math.max(longest, performance.now() - last), rows };
  }, what);

const kinds = ['steps', 'one pass', 'split (reference)'];
const results = Object.fromEntries(kinds.map((k) => [k, { ms: [], longest: [] }]));
for (let i = 0; i < RUNS; i++) {
  for (const kind of kinds) {
    const r = await measure(kind);
    results[kind].ms.push(r.ms);
    results[kind].longest.push(r.longest);
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
console.log(`CSV of ${(size / 1e6).toFixed(1)} M characters, 100,000 rows, ${RUNS} runs each, medians:`);
for (const kind of kinds) {
  const { ms, longest } = results[kind];
  console.log(
    `  ${kind.padEnd(18)} total ${median(ms).toFixed(0).padStart(5)} ms   longest main-thread block ${median(longest).toFixed(0).padStart(5)} ms`,
  );
}
console.log('  target: our stepped read under 1000 ms in total, with no block long enough to stall input');
await browser.close();
