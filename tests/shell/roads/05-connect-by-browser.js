// Road 5: connect a store the connect screen's own way, through the browser. The program opens the
// connection service's install page in the browser (the session's browser only records it); the
// test then plays the service: it sends the browser back to the program's loopback listener, on
// the secret path the install page was given, with the shop and its token as the service does.
// The first time it comes back with another store, which the program refuses; on the second try
// the program checks the store with its token and lands on the dashboard with its figures.

//// section: fake
{
  "graphql": {
    "shop": {
      "shop": {
        "name": "Harbour Surf Co",
        "myshopifyDomain": "test-shop.myshopify.com",
        "plan": { "publicDisplayName": "Advanced" },
        "currencyCode": "EUR",
        "description": "Boards and wax",
        "primaryDomain": { "host": "test-shop.myshopify.com" }
      },
      "productsCount": { "count": 1234 },
      "productVariantsCount": { "count": 5678 }
    },
    "bulkOperations": { "bulkOperations": { "edges": [] } },
    "currentAppInstallation": {
      "currentAppInstallation": {
        "accessScopes": [
          { "handle": "read_products" }, { "handle": "write_products" },
          { "handle": "read_translations" }, { "handle": "write_translations" }
        ]
      }
    }
  }
}

//// step: connect_form
await see('Connect your store');
await fill('Store domain', 'Test-Shop');
await click('Connect via Velmorada');
await see('Waiting for browser…');
return { path: location.pathname };

//// step: install_page world=road
// What the browser was handed: the service's install page for this shop, with the listener's
// port and the attempt's secret callback path.
const urls = await browserPages(1);
if (urls.length !== 1) throw new Error(`one page expected in the browser, got ${JSON.stringify(urls)}`);
const install = new URL(urls[0]);
if (install.origin + install.pathname !== 'https://connect.velmorada.app/install')
  throw new Error(`not the service's install page: ${urls[0]}`);
if (!/^shop=test-shop\.myshopify\.com&port=\d+&path=%2Fcb%2F[0-9a-f]{32}$/.test(install.search.slice(1)))
  throw new Error(`the install page's query is not shop, port and path: ${install.search}`);
await see('Waiting for browser…');
return { install: urls[0].replace(/[0-9a-f]{32}$/, '…') };

//// step: service_sends_back_another_shop world=road
// In the browser the user was logged in to another store and installed there: the service sends
// the browser back with that store. The program refuses it, and so does the page the browser shows.
const install = new URL((await browserPages(1))[0]);
const listener = `http://127.0.0.1:${install.searchParams.get('port')}`;
const back = new URLSearchParams({ shop: 'other-shop.myshopify.com', access_token: 'shpat_other_store_token', scope: 'read_products' });
const page = await driver('visit', { url: `${listener}${install.searchParams.get('path')}?${back}` });
if (page.status !== 400 || !page.body.includes('Connection failed.'))
  throw new Error(`the listener answered another shop's redirect with ${page.status}: ${page.body}`);
return { status: page.status };

//// step: refused
await see('Connection failed');
await see("OAuth redirect shop mismatch: expected 'test-shop.myshopify.com', got 'other-shop.myshopify.com'.");
// The form keeps what was typed.
const shop = document.getElementById('shop');
if (shop.value !== 'Test-Shop') throw new Error(`the store field holds ${JSON.stringify(shop.value)}`);
return { shop: shop.value };

//// step: try_again
await click('Connect via Velmorada');
await see('Waiting for browser…');
return { path: location.pathname };

//// step: service_sends_the_browser_back world=road
const [first, second] = (await browserPages(2)).map((u) => new URL(u));
const port = second.searchParams.get('port');
const path = second.searchParams.get('path');
if (path === first.searchParams.get('path')) throw new Error('the second attempt reuses the secret path of the first');
const listener = `http://127.0.0.1:${port}`;

// A request that does not know the secret path is turned away and the attempt goes on.
const stranger = await driver('visit', { url: `${listener}/cb/00000000000000000000000000000000?shop=test-shop.myshopify.com&access_token=shpat_stolen` });
if (stranger.status !== 404) throw new Error(`a guessed path got ${stranger.status}: ${stranger.body}`);

// The service's redirect, as its query carries the install's outcome.
const back = new URLSearchParams({
  shop: 'test-shop.myshopify.com',
  access_token: 'shpat_browser_token_0123456789abcdef',
  scope: 'read_products,write_products,read_translations,write_translations',
});
const page = await driver('visit', { url: `${listener}${path}?${back}` });
if (page.status !== 200 || !page.body.includes('Connected.'))
  throw new Error(`the listener answered the redirect with ${page.status}: ${page.body}`);
return { stranger: stranger.status, redirect: page.status };

//// step: dashboard
await at('/dashboard');
await see('Harbour Surf Co');
await see('1,234');
await see('5,678');
await see('Advanced');
// The status bar counts the scopes the store granted the token.
await see('Scopes: 4');
return { path: location.pathname };

//// step: store_checked_with_the_token world=road
// Every question to the store carried the token the service sent back for this store, none the
// other store's or the stranger's.
const asked = (await driver('asked')).filter((r) => r.rootField !== '');
if (!asked.some((r) => r.rootField === 'shop')) throw new Error('the store was never checked');
const tokens = [...new Set(asked.map((r) => r.token))];
if (tokens.length !== 1 || tokens[0] !== 'shpat_browser_token_0123456789abcdef')
  throw new Error(`the store was asked with ${JSON.stringify(tokens)}`);
return { asked: asked.map((r) => r.rootField) };
