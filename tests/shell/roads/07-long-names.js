// Road 7: long names in the real window. A store with a long name and a job with a long title, a
// long id and a run of many hours: History fits its table into the window at 1024 px in light
// and at 700 px in dark, without scrolling it sideways, the long texts cut short with their whole
// text as hover text; the store switcher names the whole store on hover.

//// section: fake
{
  "graphql": {
    "shop": {
      "shop": {
        "name": "Harbour Surf Company of the Northern Atlantic Coast and Islands Wholesale",
        "myshopifyDomain": "test-shop.myshopify.com",
        "plan": { "publicDisplayName": "Advanced" },
        "currencyCode": "EUR",
        "description": null,
        "primaryDomain": { "host": "test-shop.myshopify.com" }
      },
      "productsCount": { "count": 1234 },
      "productVariantsCount": { "count": 5678 }
    },
    "currentAppInstallation": {
      "currentAppInstallation": { "accessScopes": [{ "handle": "read_products" }, { "handle": "write_products" }] }
    },
    "bulkOperations": {
      "bulkOperations": {
        "edges": [
          {
            "node": {
              "id": "gid://shopify/BulkOperation/123456789012345678901234",
              "type": "QUERY",
              "status": "COMPLETED",
              "errorCode": null,
              "createdAt": "2026-01-01T09:00:00Z",
              "completedAt": "2026-03-01T09:02:03Z",
              "objectCount": "1234567",
              "url": null,
              "query": "# @meta: {\"k\":\"products_export\",\"l\":\"Spring catalogue with every variant price and the new storefront metafields\"}\n{ products { edges { node { id } } } }"
            }
          }
        ]
      }
    }
  }
}

//// step: connect
await connectByToken('Harbour Surf Company of the Northern Atlantic Coast and Islands Wholesale');
return {};

//// step: history_wide
await click('History');
await at('/history');
const label = 'Spring catalogue with every variant price and the new storefront metafields';
await see(label);
const table = document.querySelector('[data-testid=history-table]');
const box = table.closest('.overflow-x-auto');
same('the table within the window', box.scrollWidth <= box.clientWidth, true);
const cut = [...table.querySelectorAll('td [title]')].map((el) => ({
  text: el.textContent,
  title: el.title,
  cut: el.scrollWidth > el.clientWidth,
}));
same('the job cell', cut, [
  { text: label, title: label, cut: true },
  { text: 'Bulk Operation #123456789012345678901234', title: 'Bulk Operation #123456789012345678901234', cut: true },
]);
same('the duration whole', squash(table.querySelector('[data-testid=duration]').textContent), '1416h 02m 03s');
const switcher = document.querySelector('[data-testid=store-switcher]');
same('the switcher hover text', switcher.title, 'Harbour Surf Company of the Northern Atlantic Coast and Islands Wholesale');
return { widths: [box.scrollWidth, box.clientWidth] };

//// step: dark
await click('Dark');
await until('the dark theme', () => document.documentElement.classList.contains('dark'));
return {};

//// step: narrow world=road
await driver('resize', { width: 700, height: 768 });
await until('the page 700 px wide', () => document.documentElement.clientWidth === 700);
return { width: document.documentElement.clientWidth };

//// step: history_narrow
const table = document.querySelector('[data-testid=history-table]');
const box = table.closest('.overflow-x-auto');
same('the table within the window', box.scrollWidth <= box.clientWidth, true);
const cells = [...table.querySelectorAll('td [title]')].map((el) => ({ title: el.title, cut: el.scrollWidth > el.clientWidth }));
same('both job texts cut short, whole on hover', cells, [
  { title: 'Spring catalogue with every variant price and the new storefront metafields', cut: true },
  { title: 'Bulk Operation #123456789012345678901234', cut: true },
]);
const count = byText(/1,?234,?567/, '[data-testid=history-table] td')[0];
same('the count whole', Boolean(count) && count.scrollWidth <= count.clientWidth, true);
return { widths: [box.scrollWidth, box.clientWidth] };
