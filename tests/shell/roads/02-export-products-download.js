// Road 2: export products with their variants, images and a metafield from the export screen,
// follow the job in History from running to completed, download it through the save dialog and
// read the file's cells back: a product row and a variant row, an image column and a metafield
// column, as the store holds them.
//
// The store answers as the platform does: the job is listed only once it has been started, with
// the query it was started with (which carries the export's columns), first running, then
// completed with a signed link to a grouped result file (each variant and image a line of its
// own after its product, "/" written as "\/").

//// section: fake
{
  "graphql": {
    "shop": {
      "shop": {
        "name": "Harbour Surf Co",
        "myshopifyDomain": "test-shop.myshopify.com",
        "plan": {"publicDisplayName": "Advanced"},
        "currencyCode": "EUR",
        "description": "Boards and wax",
        "primaryDomain": {"host": "test-shop.myshopify.com"}
      },
      "productsCount": {"count": 2},
      "productVariantsCount": {"count": 3}
    },
    "metafieldDefinitions": {
      "$when": [
        {"data": {"metafieldDefinitions": {"edges": [], "pageInfo": {"hasNextPage": false, "endCursor": null}}}},
        {
          "if": {"ownerType": "PRODUCT"},
          "data": {
            "metafieldDefinitions": {
              "edges": [
                {
                  "node": {
                    "id": "gid://shopify/MetafieldDefinition/301",
                    "namespace": "custom",
                    "key": "material",
                    "name": "Material",
                    "description": "What the product is made of",
                    "type": {"name": "single_line_text_field"}
                  }
                }
              ],
              "pageInfo": {"hasNextPage": false, "endCursor": null}
            }
          }
        }
      ]
    },
    "products": {
      "$when": [
        {
          "data": {
            "products": {
              "edges": [
                {
                  "node": {
                    "id": "gid://shopify/Product/8001",
                    "title": "Classic Longboard",
                    "handle": "classic-longboard",
                    "vendor": "Harbour Surf",
                    "productType": "Longboard",
                    "status": "ACTIVE",
                    "totalInventory": 7,
                    "description": "A board for long, slow waves.",
                    "tags": ["boards"],
                    "publishedAt": "2026-02-01T08:00:00Z",
                    "createdAt": "2026-01-20T08:00:00Z",
                    "updatedAt": "2026-11-30T08:00:00Z",
                    "totalVariants": 2,
                    "category": null,
                    "featuredImage": null,
                    "priceRangeV2": {"minVariantPrice": {"amount": "450.0", "currencyCode": "EUR"}},
                    "variants": {
                      "edges": [
                        {
                          "node": {
                            "id": "gid://shopify/ProductVariant/9001",
                            "title": "9ft",
                            "sku": "LB-9",
                            "barcode": null,
                            "price": "450.00",
                            "compareAtPrice": null,
                            "inventoryQuantity": 3,
                            "position": 1,
                            "taxable": true,
                            "selectedOptions": [{"name": "Length", "value": "9ft"}]
                          }
                        },
                        {
                          "node": {
                            "id": "gid://shopify/ProductVariant/9002",
                            "title": "10ft",
                            "sku": "LB-10",
                            "barcode": null,
                            "price": "520.00",
                            "compareAtPrice": null,
                            "inventoryQuantity": 4,
                            "position": 2,
                            "taxable": true,
                            "selectedOptions": [{"name": "Length", "value": "10ft"}]
                          }
                        }
                      ]
                    },
                    "metafields": {
                      "edges": [
                        {
                          "node": {
                            "namespace": "custom",
                            "key": "material",
                            "value": "Bamboo, glassed",
                            "type": "single_line_text_field"
                          }
                        }
                      ]
                    }
                  }
                },
                {
                  "node": {
                    "id": "gid://shopify/Product/8002",
                    "title": "Surf Wax",
                    "handle": "surf-wax",
                    "vendor": "Harbour Surf",
                    "productType": "Wax",
                    "status": "ACTIVE",
                    "totalInventory": 120,
                    "description": "",
                    "tags": [],
                    "publishedAt": "2026-02-01T08:00:00Z",
                    "createdAt": "2026-01-20T08:00:00Z",
                    "updatedAt": "2026-11-30T08:00:00Z",
                    "totalVariants": 1,
                    "category": null,
                    "featuredImage": null,
                    "priceRangeV2": {"minVariantPrice": {"amount": "6.5", "currencyCode": "EUR"}},
                    "variants": {
                      "edges": [
                        {
                          "node": {
                            "id": "gid://shopify/ProductVariant/9003",
                            "title": "Default Title",
                            "sku": "WAX-1",
                            "barcode": null,
                            "price": "6.50",
                            "compareAtPrice": null,
                            "inventoryQuantity": 120,
                            "position": 1,
                            "taxable": true,
                            "selectedOptions": [{"name": "Title", "value": "Default Title"}]
                          }
                        }
                      ]
                    },
                    "metafields": {
                      "edges": [
                        {
                          "node": {
                            "namespace": "custom",
                            "key": "material",
                            "value": "Beeswax",
                            "type": "single_line_text_field"
                          }
                        }
                      ]
                    }
                  }
                }
              ],
              "pageInfo": {"hasNextPage": false}
            }
          }
        },
        {
          "if": {"first": 250},
          "data": {
            "products": {
              "edges": [
                {"node": {"id": "gid://shopify/Product/8001", "mediaCount": {"count": 2}}},
                {"node": {"id": "gid://shopify/Product/8002", "mediaCount": {"count": 1}}}
              ],
              "pageInfo": {"hasNextPage": false, "endCursor": null}
            }
          }
        }
      ]
    },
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
                      "id": "gid://shopify/BulkOperation/5101",
                      "type": "QUERY",
                      "status": "RUNNING",
                      "errorCode": null,
                      "createdAt": "2026-12-15T09:00:00Z",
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
                      "id": "gid://shopify/BulkOperation/5101",
                      "type": "QUERY",
                      "status": "RUNNING",
                      "errorCode": null,
                      "createdAt": "2026-12-15T09:00:00Z",
                      "completedAt": null,
                      "objectCount": "5",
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
                      "id": "gid://shopify/BulkOperation/5101",
                      "type": "QUERY",
                      "status": "COMPLETED",
                      "errorCode": null,
                      "createdAt": "2026-12-15T09:00:00Z",
                      "completedAt": "2026-12-15T09:00:04Z",
                      "objectCount": "8",
                      "url": "https://storage.test/bulk-operation-outputs/road2-5101?GoogleAccessId=assets%40velmorada-tests.iam.example&Expires=1799999999&Signature=c2lnbmVk%2Bcm9hZDI%3D&response-content-type=application%2Fjsonl",
                      "query": "$ask:bulkOperationRunQuery.query"
                    }
                  }
                ]
              }
            }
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
  },
  "files": {
    "/bulk-operation-outputs/road2-5101": "{\"id\":\"gid:\\/\\/shopify\\/Product\\/8001\",\"hasOnlyDefaultVariant\":false,\"handle\":\"classic-longboard\",\"title\":\"Classic Longboard\",\"vendor\":\"Harbour Surf\",\"productType\":\"Longboard\",\"status\":\"ACTIVE\",\"totalInventory\":7,\"priceRangeV2\":{\"minVariantPrice\":{\"amount\":\"450.0\",\"currencyCode\":\"EUR\"}},\"mf_custom_material\":{\"value\":\"Bamboo, glassed\",\"type\":\"single_line_text_field\"},\"variantsCount\":{\"count\":2}}\n{\"__typename\":\"MediaImage\",\"image\":{\"url\":\"https:\\/\\/cdn.shopify.com\\/s\\/files\\/1\\/0640\\/products\\/longboard-deck.jpg?v=1765000000\",\"altText\":\"Deck, \\\"glassed\\\" finish\"},\"__parentId\":\"gid:\\/\\/shopify\\/Product\\/8001\"}\n{\"__typename\":\"MediaImage\",\"image\":{\"url\":\"https:\\/\\/cdn.shopify.com\\/s\\/files\\/1\\/0640\\/products\\/longboard-fin.jpg?v=1765000000\",\"altText\":null},\"__parentId\":\"gid:\\/\\/shopify\\/Product\\/8001\"}\n{\"id\":\"gid:\\/\\/shopify\\/ProductVariant\\/9001\",\"selectedOptions\":[{\"name\":\"Length\",\"value\":\"9ft\"}],\"price\":\"450.00\",\"sku\":\"LB-9\",\"__parentId\":\"gid:\\/\\/shopify\\/Product\\/8001\"}\n{\"id\":\"gid:\\/\\/shopify\\/ProductVariant\\/9002\",\"selectedOptions\":[{\"name\":\"Length\",\"value\":\"10ft\"}],\"price\":\"520.00\",\"sku\":\"LB-10\",\"__parentId\":\"gid:\\/\\/shopify\\/Product\\/8001\"}\n{\"id\":\"gid:\\/\\/shopify\\/Product\\/8002\",\"hasOnlyDefaultVariant\":true,\"handle\":\"surf-wax\",\"title\":\"Surf Wax\",\"vendor\":\"Harbour Surf\",\"productType\":\"Wax\",\"status\":\"ACTIVE\",\"totalInventory\":120,\"priceRangeV2\":{\"minVariantPrice\":{\"amount\":\"6.5\",\"currencyCode\":\"EUR\"}},\"mf_custom_material\":{\"value\":\"Beeswax\",\"type\":\"single_line_text_field\"},\"variantsCount\":{\"count\":1}}\n{\"__typename\":\"MediaImage\",\"image\":{\"url\":\"https:\\/\\/cdn.shopify.com\\/s\\/files\\/1\\/0640\\/products\\/surf-wax.jpg?v=1765000000\",\"altText\":\"Surf wax bar\"},\"__parentId\":\"gid:\\/\\/shopify\\/Product\\/8002\"}\n{\"id\":\"gid:\\/\\/shopify\\/ProductVariant\\/9003\",\"selectedOptions\":[{\"name\":\"Title\",\"value\":\"Default Title\"}],\"price\":\"6.50\",\"sku\":\"WAX-1\",\"__parentId\":\"gid:\\/\\/shopify\\/Product\\/8002\"}\n"
  }
}

//// section: dialogs
accept:Bulk Operation #5101.csv

//// section: notifications
Export finished|Bulk Operation #5101 · 8 objects
Download complete|4 rows written to Bulk Operation #5101.csv

//// step: connect
await see('Connect your store');
await fill('Store domain', 'test-shop');
await click('Advanced: paste Admin API token instead');
await fill('Admin API access token', 'shpat_road_token_0123456789abcdef');
await click('Connect with token');
await at('/dashboard');
await see('Harbour Surf Co');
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
  if (!/^[0-9a-f]{16}$/.test(r.HASH)) throw new Error(`row ${i} has the hash ${JSON.stringify(r.HASH)}`);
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
