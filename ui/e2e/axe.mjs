// The accessibility check of the browser tests: axe-core run inside the page against the WCAG 2 A
// and AA rules and the landmark rules. What fails: every critical or serious violation, and any
// screen without exactly one main landmark and one level-one heading. A contrast shortfall between
// two of the theme's own colour tokens (muted text on the muted strip, say) is the theme's and is
// left to it; any other colour, a tint or a faded element included, is ours and fails.
import { createRequire } from 'node:module';

const axeSource = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

const ALWAYS = new Set(['landmark-one-main', 'landmark-no-duplicate-main', 'page-has-heading-one']);

/** The theme's colour tokens as the page resolves them, as #rrggbb, accent included. */
function themeColours() {
  const names = [
    'background',
    'foreground',
    'card',
    'card-foreground',
    'popover',
    'popover-foreground',
    'primary',
    'primary-foreground',
    'secondary',
    'secondary-foreground',
    'muted',
    'muted-foreground',
    'accent',
    'accent-foreground',
    'destructive',
    'sidebar',
    'sidebar-foreground',
    'sidebar-accent',
    'sidebar-accent-foreground',
  ];
  const ctx = Object.assign(document.createElement('canvas'), { width: 1, height: 1 }).getContext('2d', {
    willReadFrequently: true,
  });
  const hosts = [document.documentElement, ...document.querySelectorAll('[style*="--primary"]')];
  const out = new Set();
  for (const host of hosts) {
    const style = getComputedStyle(host);
    for (const name of names) {
      const value = style.getPropertyValue(`--${name}`).trim();
      if (!value) continue;
      ctx.clearRect(0, 0, 1, 1);
      ctx.fillStyle = '#000';
      ctx.fillStyle = value;
      ctx.fillRect(0, 0, 1, 1);
      const [r, g, b, a] = ctx.getImageData(0, 0, 1, 1).data;
      if (a === 255) out.add([r, g, b].map((c) => c.toString(16).padStart(2, '0')).join(''));
    }
  }
  return [...out];
}

/** Runs axe in the page; answers what fails, with enough of each node to find it. */
export async function axeFailures(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: axeSource });
  // Colours are read as drawn: an opening menu still fading or zooming in is waited for (the
  // endless ones, spinners, are not).
  await page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((a) => a.effect?.getComputedTiming().iterations !== Infinity)
        .map((a) => a.finished.catch(() => {})),
    ),
  );
  const { violations, theme } = await page.evaluate(async (themeFn) => {
    // A modal menu or dialog hides the screen behind it from assistive technology (the screen
    // was checked before it opened): then only what is open above it is checked.
    const root = document.getElementById('root');
    const modal = root?.getAttribute('aria-hidden') === 'true';
    const context = modal
      ? {
          include: [...document.body.children].filter(
            (e) => e !== root && e.tagName !== 'SCRIPT' && e.getAttribute('aria-hidden') !== 'true',
          ),
        }
      : document;
    const result = await window.axe.run(context, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] },
      resultTypes: ['violations'],
    });
    return {
      theme: new Function(`return (${themeFn})()`)(),
      violations: result.violations.map((v) => ({
        id: v.id,
        impact: v.impact,
        nodes: v.nodes.map((n) => ({
          target: n.target.join(' '),
          html: n.html.slice(0, 160),
          colours: n.any.map((c) => c.data).find((d) => d && d.fgColor && d.bgColor) ?? null,
          summary: n.failureSummary,
        })),
      })),
    };
  }, themeColours.toString());

  const near = (hex) => {
    const [r, g, b] = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
    return theme.some((t) => {
      const [tr, tg, tb] = [0, 2, 4].map((i) => parseInt(t.slice(i, i + 2), 16));
      return Math.abs(tr - r) <= 3 && Math.abs(tg - g) <= 3 && Math.abs(tb - b) <= 3;
    });
  };
  const themes = (node) => node.colours && near(node.colours.fgColor) && near(node.colours.bgColor);

  const failures = [];
  const landmarks = await page.evaluate(() => {
    const root = document.getElementById('root');
    if (root?.getAttribute('aria-hidden') === 'true') return null;
    const shown = (sel) =>
      [...document.querySelectorAll(sel)].filter((e) => e.checkVisibility()).map((e) => e.outerHTML.slice(0, 120));
    return { main: shown('main, [role=main]'), h1: shown('h1, [role=heading][aria-level="1"]') };
  });
  for (const [what, found] of Object.entries(landmarks ?? {}))
    if (found.length !== 1)
      failures.push({
        id: `one ${what}`,
        impact: `${found.length} found`,
        nodes: found.map((html) => ({ target: what, html })),
      });
  for (const v of violations) {
    if (!ALWAYS.has(v.id) && v.impact !== 'critical' && v.impact !== 'serious') continue;
    const nodes = v.id === 'color-contrast' ? v.nodes.filter((n) => !themes(n)) : v.nodes;
    if (nodes.length > 0) failures.push({ id: v.id, impact: v.impact, nodes });
  }
  return failures;
}

/** Fails with every axe failure on the page, named by `state`. */
export async function assertAccessible(page, state) {
  const failures = await axeFailures(page);
  if (failures.length === 0) return;
  const lines = failures.flatMap((f) => [
    `${f.id} (${f.impact}):`,
    ...f.nodes.map((n) => {
      const c = n.colours ? ` [${n.colours.fgColor} on ${n.colours.bgColor}, ${n.colours.contrastRatio}:1]` : '';
      return `    ${n.target}${c} ${n.html}`;
    }),
  ]);
  throw new Error(`accessibility of ${state}:\n  ${lines.join('\n  ')}`);
}
