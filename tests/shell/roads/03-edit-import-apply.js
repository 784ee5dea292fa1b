// Road 3: the round trip. Download a finished product export from History, change two cells of it
// (a variant's price, and the price of a product with one variant, which the export writes as its
// product row alone), import the file from the import screen and see the plan hold those two
// products: the one-variant product's variant gid, which the file does not hold, is looked up in the
// store first. Apply it, follow the upsert and the metafield step queued behind it in History,
// inspect the result, and read what was uploaded: one line per edited product, with the new prices,
// the one-variant product's line naming its variant so it is updated in place.
//
// The export is the one road 2 starts (the store lists it with the query it was started with);
// each import step is a staged upload, then a bulk mutation on the uploaded file, listed running,
// then completed with its result file. The store and the finished export are those of road 2
// (harbour-surf-store.json).

//// section: fake
{
  "store": "harbour-surf-store.json",
  "graphql": {
    "currentAppInstallation": {
      "currentAppInstallation": {
        "accessScopes": [
          {"handle": "read_products"},
          {"handle": "write_products"},
          {"handle": "read_metaobjects"},
          {"handle": "read_metaobject_definitions"}
        ]
      }
    },
    "metaobjectDefinitions": {"metaobjectDefinitions": {"nodes": [], "pageInfo": {"hasNextPage": false, "endCursor": null}}},
    "nodes": {
      "$when": [
        {
          "if": {"ids": ["gid://shopify/Product/8002"]},
          "data": {
            "nodes": [
              {"id": "gid://shopify/Product/8002", "variantsCount": {"count": 1}, "variants": {"nodes": [{"id": "gid://shopify/ProductVariant/9003"}]}}
            ]
          }
        },
        {
          "if": {"ids": ["gid://shopify/Product/8001", "gid://shopify/Product/8002"]},
          "data": {
            "nodes": [
              {"id": "gid://shopify/Product/8001", "media": {"pageInfo": {"hasNextPage": false}, "nodes": [
                {"id": "gid://shopify/MediaImage/7001", "mediaContentType": "IMAGE", "image": {"url": "https://cdn.shopify.com/s/files/1/0640/products/longboard-deck.jpg?v=1765000000", "altText": "Deck, \"glassed\" finish"}},
                {"id": "gid://shopify/Video/7002", "mediaContentType": "VIDEO"},
                {"id": "gid://shopify/MediaImage/7003", "mediaContentType": "IMAGE", "image": {"url": "https://cdn.shopify.com/s/files/1/0640/products/longboard-fin.jpg?v=1765000000", "altText": null}}
              ]}},
              {"id": "gid://shopify/Product/8002", "media": {"pageInfo": {"hasNextPage": false}, "nodes": [
                {"id": "gid://shopify/MediaImage/7004", "mediaContentType": "IMAGE", "image": {"url": "https://cdn.shopify.com/s/files/1/0640/products/surf-wax.jpg?v=1765000000", "altText": "Surf wax bar"}}
              ]}}
            ]
          }
        }
      ]
    },
    "bulkOperations": {
      "$when": [
        {
          "data": {
            "bulkOperations": {
              "edges": [
                {
                  "node": {"$part": "export-5101"}
                }
              ]
            }
          }
        },
        {
          "after": ["bulkOperationRunMutation"],
          "data": [
            {
              "bulkOperations": {
                "edges": [
                  {
                    "node": {
                      "id": "gid://shopify/BulkOperation/6001",
                      "type": "MUTATION",
                      "status": "RUNNING",
                      "errorCode": null,
                      "createdAt": "2026-12-15T10:00:00Z",
                      "completedAt": null,
                      "objectCount": "0",
                      "url": null,
                      "query": "$ask:bulkOperationRunMutation.mutation@1"
                    }
                  },
                  {
                    "node": {"$part": "export-5101"}
                  }
                ]
              }
            },
            {
              "bulkOperations": {
                "edges": [
                  {
                    "node": {
                      "id": "gid://shopify/BulkOperation/6001",
                      "type": "MUTATION",
                      "status": "RUNNING",
                      "errorCode": null,
                      "createdAt": "2026-12-15T10:00:00Z",
                      "completedAt": null,
                      "objectCount": "0",
                      "url": null,
                      "query": "$ask:bulkOperationRunMutation.mutation@1"
                    }
                  },
                  {
                    "node": {"$part": "export-5101"}
                  }
                ]
              }
            },
            {
              "bulkOperations": {
                "edges": [
                  {
                    "node": {
                      "id": "gid://shopify/BulkOperation/6001",
                      "type": "MUTATION",
                      "status": "COMPLETED",
                      "errorCode": null,
                      "createdAt": "2026-12-15T10:00:00Z",
                      "completedAt": "2026-12-15T10:00:09Z",
                      "objectCount": "2",
                      "url": "https://storage.test/bulk-operation-outputs/road3-6001?GoogleAccessId=assets%40velmorada-tests.iam.example&Expires=1799999999&Signature=c2lnbmVk%2BNjAwMQ%3D%3D&response-content-type=application%2Fjsonl",
                      "query": "$ask:bulkOperationRunMutation.mutation@1"
                    }
                  },
                  {
                    "node": {"$part": "export-5101"}
                  }
                ]
              }
            }
          ]
        },
        {
          "after": ["bulkOperationRunMutation", "bulkOperationRunMutation"],
          "data": [
            {
              "bulkOperations": {
                "edges": [
                  {
                    "node": {
                      "id": "gid://shopify/BulkOperation/6002",
                      "type": "MUTATION",
                      "status": "RUNNING",
                      "errorCode": null,
                      "createdAt": "2026-12-15T10:01:00Z",
                      "completedAt": null,
                      "objectCount": "0",
                      "url": null,
                      "query": "$ask:bulkOperationRunMutation.mutation@2"
                    }
                  },
                  {
                    "node": {
                      "id": "gid://shopify/BulkOperation/6001",
                      "type": "MUTATION",
                      "status": "COMPLETED",
                      "errorCode": null,
                      "createdAt": "2026-12-15T10:00:00Z",
                      "completedAt": "2026-12-15T10:00:09Z",
                      "objectCount": "2",
                      "url": "https://storage.test/bulk-operation-outputs/road3-6001?GoogleAccessId=assets%40velmorada-tests.iam.example&Expires=1799999999&Signature=c2lnbmVk%2BNjAwMQ%3D%3D&response-content-type=application%2Fjsonl",
                      "query": "$ask:bulkOperationRunMutation.mutation@1"
                    }
                  },
                  {
                    "node": {"$part": "export-5101"}
                  }
                ]
              }
            },
            {
              "bulkOperations": {
                "edges": [
                  {
                    "node": {
                      "id": "gid://shopify/BulkOperation/6002",
                      "type": "MUTATION",
                      "status": "RUNNING",
                      "errorCode": null,
                      "createdAt": "2026-12-15T10:01:00Z",
                      "completedAt": null,
                      "objectCount": "0",
                      "url": null,
                      "query": "$ask:bulkOperationRunMutation.mutation@2"
                    }
                  },
                  {
                    "node": {
                      "id": "gid://shopify/BulkOperation/6001",
                      "type": "MUTATION",
                      "status": "COMPLETED",
                      "errorCode": null,
                      "createdAt": "2026-12-15T10:00:00Z",
                      "completedAt": "2026-12-15T10:00:09Z",
                      "objectCount": "2",
                      "url": "https://storage.test/bulk-operation-outputs/road3-6001?GoogleAccessId=assets%40velmorada-tests.iam.example&Expires=1799999999&Signature=c2lnbmVk%2BNjAwMQ%3D%3D&response-content-type=application%2Fjsonl",
                      "query": "$ask:bulkOperationRunMutation.mutation@1"
                    }
                  },
                  {
                    "node": {"$part": "export-5101"}
                  }
                ]
              }
            },
            {
              "bulkOperations": {
                "edges": [
                  {
                    "node": {
                      "id": "gid://shopify/BulkOperation/6002",
                      "type": "MUTATION",
                      "status": "COMPLETED",
                      "errorCode": null,
                      "createdAt": "2026-12-15T10:01:00Z",
                      "completedAt": "2026-12-15T10:01:09Z",
                      "objectCount": "2",
                      "url": "https://storage.test/bulk-operation-outputs/road3-6002?GoogleAccessId=assets%40velmorada-tests.iam.example&Expires=1799999999&Signature=c2lnbmVk%2BNjAwMg%3D%3D&response-content-type=application%2Fjsonl",
                      "query": "$ask:bulkOperationRunMutation.mutation@2"
                    }
                  },
                  {
                    "node": {
                      "id": "gid://shopify/BulkOperation/6001",
                      "type": "MUTATION",
                      "status": "COMPLETED",
                      "errorCode": null,
                      "createdAt": "2026-12-15T10:00:00Z",
                      "completedAt": "2026-12-15T10:00:09Z",
                      "objectCount": "2",
                      "url": "https://storage.test/bulk-operation-outputs/road3-6001?GoogleAccessId=assets%40velmorada-tests.iam.example&Expires=1799999999&Signature=c2lnbmVk%2BNjAwMQ%3D%3D&response-content-type=application%2Fjsonl",
                      "query": "$ask:bulkOperationRunMutation.mutation@1"
                    }
                  },
                  {
                    "node": {"$part": "export-5101"}
                  }
                ]
              }
            }
          ]
        }
      ]
    },
    "node": {"node": {"id": "gid://shopify/BulkOperation/5101", "query": {"$part": "export-5101-query"}}},
    "stagedUploadsCreate": [
      {
        "stagedUploadsCreate": {"stagedTargets": ["$staged:tmp/64217/bulk/road3-upsert/bulk_op_vars"], "userErrors": []}
      },
      {
        "stagedUploadsCreate": {"stagedTargets": ["$staged:tmp/64217/bulk/road3-metafields/bulk_op_vars"], "userErrors": []}
      }
    ],
    "bulkOperationRunMutation": [
      {
        "bulkOperationRunMutation": {
          "bulkOperation": {
            "id": "gid://shopify/BulkOperation/6001",
            "status": "CREATED",
            "errorCode": null,
            "createdAt": "2026-12-15T10:00:00Z",
            "completedAt": null,
            "objectCount": "0",
            "type": "MUTATION",
            "url": null
          },
          "userErrors": []
        }
      },
      {
        "bulkOperationRunMutation": {
          "bulkOperation": {
            "id": "gid://shopify/BulkOperation/6002",
            "status": "CREATED",
            "errorCode": null,
            "createdAt": "2026-12-15T10:01:00Z",
            "completedAt": null,
            "objectCount": "0",
            "type": "MUTATION",
            "url": null
          },
          "userErrors": []
        }
      }
    ]
  },
  "files": {
    "/bulk-operation-outputs/road3-6001": "{\"data\":{\"productSet\":{\"product\":{\"id\":\"gid:\\/\\/shopify\\/Product\\/8001\"},\"userErrors\":[]}},\"__lineNumber\":0}\n{\"data\":{\"productSet\":{\"product\":{\"id\":\"gid:\\/\\/shopify\\/Product\\/8002\"},\"userErrors\":[]}},\"__lineNumber\":1}\n",
    "/bulk-operation-outputs/road3-6002": "{\"data\":{\"metafieldsSet\":{\"metafields\":[{\"id\":\"gid:\\/\\/shopify\\/Metafield\\/7001\",\"namespace\":\"custom\",\"key\":\"material\"}],\"userErrors\":[]}},\"__lineNumber\":0}\n{\"data\":{\"metafieldsSet\":{\"metafields\":[{\"id\":\"gid:\\/\\/shopify\\/Metafield\\/7002\",\"namespace\":\"custom\",\"key\":\"material\"}],\"userErrors\":[]}},\"__lineNumber\":1}\n"
  }
}

//// section: dialogs
accept:catalogue.csv
accept:catalogue-edited.csv

//// section: notifications
Download complete|4 rows written to catalogue.csv
Import finished|Bulk Operation #6001 · 2 objects
Set metafields queued|Bulk Operation #6002
Import finished|Bulk Operation #6002 · 2 objects

//// step: connect
await connectByToken('Harbour Surf Co');
return { path: location.pathname };

//// step: download_export
await click('History');
await at('/history');
const button = await until('the download button of the finished export', () =>
  document.querySelector('tr[data-job-id="gid://shopify/BulkOperation/5101"] button[aria-label="Download as CSV"]'));
button.click();
await until('the download to start', () => button.disabled);
await until('the download to end', () => !button.disabled, 30000);
same('the download failure mark', button.getAttribute('data-failed'), 'false');
return { done: true };

//// step: edit_two_cells world=road
// As a user does in a spreadsheet: the 10ft longboard's price goes from 520.00 to 499.00, and the
// surf wax's, on its product row (it has one variant), from 6.50 to 7.00.
const text = await driver('read', { name: 'catalogue.csv' });
const before = csvTable(text).rows;
same('the rows to edit', [[before[2].id, before[2].price], [before[3].id, before[3].price, before[3].TYPE]], [
  ['gid://shopify/ProductVariant/9002', '520.00'],
  ['gid://shopify/Product/8002', '6.50', 'PRODUCT'],
]);
const edited = editCell(editCell(text, 2, 'price', '499.00'), 3, 'price', '7.00');
const cells = (t) => csvCells(t).flat().map((c) => c.text);
const changed = cells(text).flatMap((c, i) => (c === cells(edited)[i] ? [] : [[c, cells(edited)[i]]]));
same('the cells changed', changed, [['520.00', '499.00'], ['6.50', '7.00']]);
await driver('write', { name: 'catalogue-edited.csv', text: edited });
return { changed };

//// step: import_screen
await click('Import');
await at('/import');
await until('the drop zone', () => document.querySelector('[data-testid=import-drop-zone]'));
await until('the store lookups to end', () => !document.body.innerText.includes('fetching live metaobject labels…'));
return { path: location.pathname };

//// step: pick_file
// The click opens the native open dialog (answered with the edited file); it must come first, while
// the step still counts as the user's gesture.
document.querySelector('[data-testid=import-drop-zone]').click();
const bar = await until('the picked file', () => document.querySelector('[data-testid=import-file-bar]'));
same('the file shown', squash(bar.textContent).startsWith('catalogue-edited.csv'), true);
return { file: squash(bar.textContent) };

//// step: plan
await until('the plan', () => document.querySelector('[data-testid=import-count-cards]'));
const count = (title) => squash(document.querySelector(`[data-testid="count-${title}"] .text-xl`)?.textContent);
same('the counts', Object.fromEntries(['Upsert', 'Delete', 'Del. variants', 'Metafields', 'Unchanged', 'Skipped'].map((t) => [t, count(t)])), {
  Upsert: '2', Delete: '0', 'Del. variants': '0', Metafields: '2', Unchanged: '0', Skipped: '0',
});
for (const notice of ['import-plan-error', 'import-unknown-parts', 'import-delete-alert', 'import-coercion-errors'])
  if (document.querySelector(`[data-testid=${notice}]`)) throw new Error(`the plan shows ${notice}`);
// The rows the plan acts on: the edited longboard's (its product row and both variants, since
// productSet sends the whole product), and the wax's product row.
const preview = document.querySelector('[data-testid=import-preview]');
const headers = [...preview.querySelectorAll('thead th')].map((th) => squash(th.textContent));
const rows = [...preview.querySelectorAll('tbody tr')].map((tr) =>
  Object.fromEntries([...tr.querySelectorAll('td')].map((td, i) => [headers[i], squash(td.textContent)])));
same('the planned rows', rows.map((r) => [r.id, r.price]), [
  ['gid://shopify/Product/8001', '450.0'],
  ['gid://shopify/ProductVariant/9001', '450.00'],
  ['gid://shopify/ProductVariant/9002', '499.00'],
  ['gid://shopify/Product/8002', '7.00'],
]);
const apply = await until('the apply button', () => {
  const b = document.querySelector('[data-testid=import-apply]');
  return b && !b.disabled ? b : null;
});
return { apply: squash(apply.textContent), steps: squash(document.body.innerText.match(/Upsert products[^\n]*/)?.[0]) };

//// step: apply
document.querySelector('[data-testid=import-apply]').click();
await at('/history');
const row = await until('the upsert in History', () => document.querySelector('tr[data-job-id="gid://shopify/BulkOperation/6001"]'));
await until('the upsert to show as running', () => squash(row.textContent).includes('Running'));
same('the job shown', /Upsert products/.test(row.textContent), true);
return { row: squash(row.textContent) };

//// step: follow_on
// Once the upsert has completed, the metafield step queued behind it starts on its own.
const upsert = document.querySelector('tr[data-job-id="gid://shopify/BulkOperation/6001"]');
await until('the upsert to complete', () => squash(upsert.textContent).includes('Completed'), 30000);
const next = await until('the metafield step in History', () => document.querySelector('tr[data-job-id="gid://shopify/BulkOperation/6002"]'), 20000);
same('the step shown', /Set metafields/.test(next.textContent), true);
await until('the metafield step to complete', () => squash(next.textContent).includes('Completed'), 30000);
return { upsert: squash(upsert.textContent), metafields: squash(next.textContent) };

//// step: inspect
document.querySelector('tr[data-job-id="gid://shopify/BulkOperation/6001"] button[aria-label="Inspect per-line errors"]').click();
const dialog = await until('the inspector', () => document.querySelector('[data-testid=import-inspector]'));
await until('the result to be read', () => dialog.querySelector('[data-testid=applied-cleanly]'));
const tile = (name) => squash(dialog.querySelector(`[data-testid="tile-${name}"]`)?.textContent);
same('the tiles', [tile('total-lines'), tile('success'), tile('errors')], ['2Total lines', '2Success', '0Errors']);
return { dialog: squash(dialog.textContent) };

//// step: inspect_closed
await click('Close');
await until('the inspector to close', () => !document.querySelector('[data-testid=import-inspector]'));
return { path: location.pathname };

//// step: uploads world=road
// What reached the store: the upsert's file holds the two edited products, with the new prices;
// the wax's only variant named by the gid the store was asked for, so it is updated in place.
// The store was asked for the variant of the one-variant product, then for the media of the two
// products the plan writes and for which of their columns hold a value; their images are the ones
// they have, so no line sends `files` (which would replace the longboard's video and make every
// image again).
const nodeLookups = (await driver('asked')).filter((r) => r.rootField === 'nodes').map((r) => r.arguments.ids);
same('the variant, media and store value lookups', nodeLookups, [
  ['gid://shopify/Product/8002'],
  ['gid://shopify/Product/8001', 'gid://shopify/Product/8002'],
  ['gid://shopify/Product/8001', 'gid://shopify/Product/8002'],
]);
const upsert = await driver('uploaded', { key: 'tmp/64217/bulk/road3-upsert/bulk_op_vars' });
const lines = (upsert ?? '').split('\n').filter((l) => l !== '').map((l) => JSON.parse(l));
same('the products upserted', lines.map((l) => l.identifier), [{ id: 'gid://shopify/Product/8001' }, { id: 'gid://shopify/Product/8002' }]);
same('the longboard\'s variants', lines[0].input.variants.map((v) => [v.id, v.price, v.sku]), [
  ['gid://shopify/ProductVariant/9001', '450.00', 'LB-9'],
  ['gid://shopify/ProductVariant/9002', '499.00', 'LB-10'],
]);
same('its title', lines[0].input.title, 'Classic Longboard');
same('the wax\'s variants', lines[1].input.variants.map((v) => [v.id, v.price, v.sku]), [
  ['gid://shopify/ProductVariant/9003', '7.00', 'WAX-1'],
]);
same('its title', lines[1].input.title, 'Surf Wax');
same('the files sent', lines.map((l) => 'files' in l.input), [false, false]);
const metafields = await driver('uploaded', { key: 'tmp/64217/bulk/road3-metafields/bulk_op_vars' });
same('the metafield lines', (metafields ?? '').split('\n').filter((l) => l !== '').map((l) => JSON.parse(l)), [
  { metafields: [{ key: 'material', namespace: 'custom', ownerId: 'gid://shopify/Product/8001', type: 'single_line_text_field', value: 'Bamboo, glassed' }] },
  { metafields: [{ key: 'material', namespace: 'custom', ownerId: 'gid://shopify/Product/8002', type: 'single_line_text_field', value: 'Beeswax' }] },
]);
// Each step: a staged target, the upload to it, then the mutation on the uploaded file.
const asked = (await driver('asked'))
  .filter((r) => ['stagedUploadsCreate', 'bulkOperationRunMutation'].includes(r.rootField) || r.method === 'POST' && r.path === '/staged-uploads')
  .map((r) => r.rootField || `${r.method} ${r.path}`);
same('the upload requests', asked, [
  'stagedUploadsCreate', 'POST /staged-uploads', 'bulkOperationRunMutation',
  'stagedUploadsCreate', 'POST /staged-uploads', 'bulkOperationRunMutation',
]);
const runs = (await driver('asked')).filter((r) => r.rootField === 'bulkOperationRunMutation').map((r) => r.arguments.stagedUploadPath);
same('the files the mutations ran on', runs, ['tmp/64217/bulk/road3-upsert/bulk_op_vars', 'tmp/64217/bulk/road3-metafields/bulk_op_vars']);
return { upsert: lines };
