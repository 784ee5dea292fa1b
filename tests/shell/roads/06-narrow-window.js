// Road 6: the window at 700 px, as a user narrows it. A store with a long plan name and large
// counts shows its figures whole on the dashboard's cards and keeps the status bar's scopes button
// in view; the navigation, folded away, opens from its button, switches to dark and to another
// screen, and folds away again; widened, the window shows the sidebar instead.

//// section: fake
{
  "graphql": {
    "shop": {
      "shop": {
        "name": "Harbour Surf Company of the Northern Atlantic Coast",
        "myshopifyDomain": "test-shop.myshopify.com",
        "plan": { "publicDisplayName": "Shopify Plus Partner Sandbox" },
        "currencyCode": "EUR",
        "description": null,
        "primaryDomain": { "host": "test-shop.myshopify.com" }
      },
      "productsCount": { "count": 1234567 },
      "productVariantsCount": { "count": 12345678 }
    },
    "currentAppInstallation": {
      "currentAppInstallation": { "accessScopes": [{ "handle": "read_products" }, { "handle": "write_products" }] }
    },
    "bulkOperations": { "bulkOperations": { "edges": [] } }
  }
}

//// step: narrow world=road
await driver('resize', { width: 700, height: 768 });
await until('the page 700 px wide', () => document.documentElement.clientWidth === 700);
return { width: document.documentElement.clientWidth };

//// step: connect
await connectByToken('Harbour Surf Company of the Northern Atlantic Coast');
await see('No transfer jobs have been run yet');
return {};

//// step: figures_whole
const values = [...document.querySelectorAll('[data-testid=stat-card] .text-2xl')].map((v) => ({
  text: squash(v.innerText),
  clipped: v.scrollWidth > v.clientWidth,
}));
same(
  'the cards',
  values,
  ['1,234,567', '12,345,678', 'Shopify Plus Partner Sandbox', 'EUR'].map((text) => ({ text, clipped: false })),
);
// The scopes button is what the pointer meets at its middle, not cut off by the figures before it.
const scopes = await until('the scopes button', () =>
  byText(/^Scopes: \d+$/, '[data-testid=status-bar] button')[0]);
const r = scopes.getBoundingClientRect();
same('the scopes button under the pointer', scopes.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)), true);
return { values };

//// step: navigation_dark
const open = await until('the navigation button', () => document.querySelector('button[aria-label="Open navigation"]'));
open.click();
await click('Dark');
await until('the dark theme', () => document.documentElement.classList.contains('dark'));
await click('History');
await at('/history');
await see('No transfer history found');
await until('the navigation folded away', () => !document.querySelector('[data-slot=sidebar][data-mobile=true]'));
return {};

//// step: wide world=road
await driver('resize', { width: 1024, height: 768 });
await until('the page 1024 px wide', () => document.documentElement.clientWidth === 1024);
await until('the sidebar in place of the navigation button', () =>
  !document.querySelector('[data-testid=narrow-nav]') && byText('Transfer History').length > 0);
return {};
