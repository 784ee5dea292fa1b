// Road 2: export products with their variants, images and a metafield from the export screen,
// follow the job in History from running to completed, download it through the save dialog and
// read the file's cells back: a product row and a variant row, an image column and a metafield
// column, as the store holds them.
//
// The store answers as the platform does: the job is listed only once it has been started, with
// the query it was started with (which carries the export's columns), first running, then
// completed with a signed link to a grouped result file (each variant and image a line of its
// own after its product, "/" written as "\/").
//
// The store itself (the shop, its definitions and products, the export as it ends up, its result
// file) is harbour-surf-store.json, which road 3 walks too.

//// section: fake
{
  "store": "harbour-surf-store.json",
  "graphql": {
    "currentAppInstallation": {
      "currentAppInstallation": {"accessScopes": [{"handle": "read_products"}, {"handle": "write_products"}, {"handle": "read_metaobjects"}]}
    },
    "bulkOperations": {
      "$when": [
        {"data": {"bulkOperations": {"edges": []}}},
        {
          "after": ["bulkOperationRunQuery"],
          "data": [
            {
              "bulkOperations": {
                "edges": [
                  {
                    "node": {
                      "$part": "export-5101",
                      "status": "RUNNING",
                      "completedAt": null,
                      "objectCount": "3",
                      "url": null,
                      "query": "$ask:bulkOperationRunQuery.query"
                    }
                  }
                ]
              }
            },
            {
              "bulkOperations": {
                "edges": [
                  {
                    "node": {
                      "$part": "export-5101",
                      "status": "RUNNING",
                      "completedAt": null,
                      "objectCount": "5",
                      "url": null,
                      "query": "$ask:bulkOperationRunQuery.query"
                    }
                  }
                ]
              }
            },
            {"bulkOperations": {"edges": [{"node": {"$part": "export-5101", "query": "$ask:bulkOperationRunQuery.query"}}]}}
          ]
        }
      ]
    },
    "bulkOperationRunQuery": {
      "bulkOperationRunQuery": {
        "bulkOperation": {
          "id": "gid://shopify/BulkOperation/5101",
          "status": "CREATED",
          "errorCode": null,
          "createdAt": "2026-12-15T09:00:00Z",
          "completedAt": null,
          "objectCount": "0",
          "type": "QUERY",
          "url": null
        },
        "userErrors": []
      }
    },
    "node": {"node": {"id": "gid://shopify/BulkOperation/5101", "query": "$ask:bulkOperationRunQuery.query"}}
  }
}

//// section: dialogs
accept:Bulk Operation #5101.csv

//// section: notifications
Export finished|Bulk Operation #5101 · 8 objects
Download complete|4 rows written to Bulk Operation #5101.csv

//// step: connect
await connectByToken('Harbour Surf Co');
return { path: location.pathname };

//// step: export_columns
await click('Export');
await at('/export');
await until('the export screen', () => document.querySelector('[data-testid=export-page]'));
await until('the metafield definitions to load', () => !document.body.innerText.includes('Loading metafields…'));
// The column picker: a variant column and the store's metafield, on top of the default columns.
document.querySelector('[data-testid=column-picker]').click();
await click('SKU');
await click(/^custom · Material/);
await until('the picker to show 9 chosen columns', () => document.body.innerText.includes('9 / '));
document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
document.activeElement?.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
await until('the picker to close', () => !document.querySelector('[cmdk-root]'));
// Variants come with a variant column by themselves; images are counted by a probe of the store.
const variants = document.getElementById('opt-variants');
same('the variants option', [variants.getAttribute('aria-checked'), variants.disabled], ['true', true]);
document.getElementById('opt-images').click();
const slots = await until('the probe to fill in the image slots', () => {
  const input = document.querySelector('input[aria-label="Image slots"]');
  return input && !input.disabled && input.value !== '0' ? input : null;
});
same('the image slots', slots.value, '2');
return { picker: squash(document.querySelector('[data-testid=column-picker]').textContent) };

//// step: preview
await click('Dry run preview');
const preview = await until('the preview', () => document.querySelector('[data-testid=preview]'));
await see('Classic Longboard');
await see('Surf Wax');
await see('LB-10');
await see('Bamboo, glassed');
return { rows: [...preview.querySelectorAll('tbody tr')].map((tr) => squash(tr.textContent)) };

//// step: export_started
await click('Export all to CSV');
await at('/history');
const row = await until('the export in History', () => document.querySelector('tr[data-job-id="gid://shopify/BulkOperation/5101"]'));
await until('the export to show as running', () => squash(row.textContent).includes('Running'));
same('the job shown', /Products export/.test(row.textContent) && /Bulk Operation #5101/.test(row.textContent), true);
return { row: squash(row.textContent) };

//// step: export_completed
// The list is asked again every 10 s while a job runs.
const row = document.querySelector('tr[data-job-id="gid://shopify/BulkOperation/5101"]');
await until('the export to complete', () => squash(row.textContent).includes('Completed'), 40000);
await see('8 objects');
return { row: squash(row.textContent) };

//// step: download
const button = await until('the download button of the finished export', () =>
  document.querySelector('tr[data-job-id="gid://shopify/BulkOperation/5101"] button[aria-label="Download as CSV"]'));
button.click();
await until('the download to start', () => button.disabled);
await until('the download to end', () => !button.disabled, 30000);
same('the download failure mark', button.getAttribute('data-failed'), 'false');
return { done: true };

//// step: saved_file world=road
const { header, rows } = csvTable(await driver('read', { name: 'Bulk Operation #5101.csv' }));
same('the header', header, [
  'handle', 'option1Name', 'option1Value', 'option2Name', 'option2Value', 'option3Name', 'option3Value',
  'title', 'vendor', 'productType', 'status', 'totalInventory', 'price', 'sku', 'metafields.custom.material',
  'image1Src', 'image1Alt', 'image2Src', 'image2Alt', 'variantsCount', 'TYPE', 'ORDER', 'id', 'HASH', 'COMMAND',
]);
same('the number of rows', rows.length, 4);
for (const [i, r] of rows.entries())
  if (!/^v2:[0-9a-f]{16}$/.test(r.HASH)) throw new Error(`row ${i} has the hash ${JSON.stringify(r.HASH)}`);
const cells = (r) => {
  const { HASH: _hash, ...rest } = r;
  return rest;
};
const longboard = {
  handle: 'classic-longboard', option1Name: '', option1Value: '', option2Name: '', option2Value: '', option3Name: '', option3Value: '',
  title: 'Classic Longboard', vendor: 'Harbour Surf', productType: 'Longboard', status: 'ACTIVE', totalInventory: '7',
};
same('the longboard\'s product row', cells(rows[0]), {
  ...longboard, price: '450.0', sku: '', 'metafields.custom.material': 'Bamboo, glassed',
  image1Src: 'https://cdn.shopify.com/s/files/1/0640/products/longboard-deck.jpg?v=1765000000', image1Alt: 'Deck, "glassed" finish',
  image2Src: 'https://cdn.shopify.com/s/files/1/0640/products/longboard-fin.jpg?v=1765000000', image2Alt: '',
  variantsCount: '2', TYPE: 'PRODUCT', ORDER: '', id: 'gid://shopify/Product/8001', COMMAND: 'UPDATE',
});
same('the longboard\'s second variant row', cells(rows[2]), {
  ...longboard, option1Name: 'Length', option1Value: '10ft', price: '520.00', sku: 'LB-10', 'metafields.custom.material': '',
  image1Src: '', image1Alt: '', image2Src: '', image2Alt: '',
  variantsCount: '2', TYPE: 'PRODUCT_VARIANT', ORDER: '2', id: 'gid://shopify/ProductVariant/9002', COMMAND: 'UPDATE',
});
// A product with only its default variant is one row holding the variant's cells, without options.
same('the wax\'s row', cells(rows[3]), {
  handle: 'surf-wax', option1Name: '', option1Value: '', option2Name: '', option2Value: '', option3Name: '', option3Value: '',
  title: 'Surf Wax', vendor: 'Harbour Surf', productType: 'Wax', status: 'ACTIVE', totalInventory: '120',
  price: '6.50', sku: 'WAX-1', 'metafields.custom.material': 'Beeswax',
  image1Src: 'https://cdn.shopify.com/s/files/1/0640/products/surf-wax.jpg?v=1765000000', image1Alt: 'Surf wax bar',
  image2Src: '', image2Alt: '',
  variantsCount: '1', TYPE: 'PRODUCT', ORDER: '', id: 'gid://shopify/Product/8002', COMMAND: 'UPDATE',
});
return { rows: rows.length };
