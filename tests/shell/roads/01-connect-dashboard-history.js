// Road 1: connect a store by its token, land on the dashboard with the store's figures, download the
// finished export through the save dialog, and find it in History.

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
    "node": {
      "node": {
        "id": "gid://shopify/BulkOperation/4242",
        "query": "# @meta: {\"k\":\"products_export\",\"c\":[\"handle\",\"title\"],\"h\":false}\n{ products { edges { node { id handle title } } } }"
      }
    },
    "bulkOperations": {
      "node": {
      "node": {
        "id": "gid://shopify/BulkOperation/4242",
        "query": "# @meta: {\"k\":\"products_export\",\"c\":[\"handle\",\"title\"],\"h\":false}\n{ products { edges { node { id handle title } } } }"
      }
    },
    "bulkOperations": {
        "edges": [
          {
            "node": {
              "id": "gid://shopify/BulkOperation/4242",
              "type": "QUERY",
              "status": "COMPLETED",
              "errorCode": null,
              "createdAt": "2026-03-01T09:00:00Z",
              "completedAt": "2026-03-01T09:02:00Z",
              "objectCount": "42",
              "url": "https://storage.test/results/op4242.jsonl",
              "query": "# @meta: {\"k\":\"products_export\",\"c\":[\"handle\",\"title\"],\"h\":false}\n{ products { edges { node { id handle title } } } }"
            }
          }
        ]
      }
    }
  },
  "files": {
    "/results/op4242.jsonl": "{\"id\":\"gid://shopify/Product/1\",\"handle\":\"longboard\",\"title\":\"Longboard\"}\n"
  }
}

//// section: dialogs
accept:Bulk Operation #4242.csv

//// section: saved
Bulk Operation #4242.csv|handle,title,TYPE,ORDER,id,COMMAND

//// section: notifications
Download complete|1 row written to Bulk Operation #4242.csv

//// step: connect_form
await see('Connect your store');
await fill('Store domain', 'test-shop');
await click('Advanced: paste Admin API token instead');
await fill('Admin API access token', 'shpat_road_token_0123456789abcdef');
await click('Connect with token');
return { path: location.pathname };

//// step: dashboard
await at('/dashboard');
await see('Harbour Surf Co');
await see('1,234');
await see('5,678');
await see('Advanced');
await see('EUR');
await see('“Boards and wax”');
return { jobs: tableRows() };

//// step: dashboard_download
// The finished export's button asks where to save (the test answers the dialog) and downloads it.
const button = await until('the download button of the finished export', () =>
  [...document.querySelectorAll('[data-testid=job-row]')]
    .find((tr) => tr.textContent.includes('Bulk Operation #4242'))
    ?.querySelector('button[aria-label="Download as CSV"]'));
button.click();
await until('the download to start', () => button.disabled);
await until('the download to end', () => !button.disabled, 30000);
return { done: true };

//// step: history
await click('History');
await at('/history');
await see('Bulk Operation #4242');
await see('Completed');
return { rows: tableRows() };
