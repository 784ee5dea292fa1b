// Road 4: translations there and back. Export the French translations of the collections, wait for
// the store's bulk query to complete, download only the missing ones through the filter dialog,
// fill in one of them in the saved file, import the file, see the plan hold exactly that one
// translation, start it, and find that the store was sent that translation and nothing else.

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
      "productsCount": { "count": 2 },
      "productVariantsCount": { "count": 2 }
    },
    "shopLocales": {
      "shopLocales": [
        { "locale": "en", "name": "English", "primary": true, "published": true },
        { "locale": "de", "name": "German", "primary": false, "published": true },
        { "locale": "fr", "name": "French", "primary": false, "published": true }
      ]
    },
    "markets": { "markets": { "edges": [] } },
    "bulkOperationRunQuery": {
      "bulkOperationRunQuery": {
        "bulkOperation": {
          "id": "gid://shopify/BulkOperation/5001", "type": "QUERY", "status": "CREATED", "errorCode": null,
          "createdAt": "2026-03-02T10:00:00Z", "completedAt": null, "objectCount": "0", "url": null
        },
        "userErrors": []
      }
    },
    "bulkOperations": {
      "$when": [
        { "after": [], "data": { "bulkOperations": { "edges": [] } } },
        {
          "after": ["bulkOperationRunQuery"],
          "data": [
            { "bulkOperations": { "edges": [
              { "node": {
                "id": "gid://shopify/BulkOperation/5001", "type": "QUERY", "status": "RUNNING", "errorCode": null,
                "createdAt": "2026-03-02T10:00:00Z", "completedAt": null, "objectCount": "1", "url": null,
                "query": "$ask:bulkOperationRunQuery.query" } }
            ] } },
            { "bulkOperations": { "edges": [
              { "node": {
                "id": "gid://shopify/BulkOperation/5001", "type": "QUERY", "status": "COMPLETED", "errorCode": null,
                "createdAt": "2026-03-02T10:00:00Z", "completedAt": "2026-03-02T10:00:40Z", "objectCount": "2",
                "url": "https://storage.test/results/op5001.jsonl", "query": "$ask:bulkOperationRunQuery.query" } }
            ] } }
          ]
        },
        {
          "after": ["bulkOperationRunMutation"],
          "data": [
            { "bulkOperations": { "edges": [
              { "node": {
                "id": "gid://shopify/BulkOperation/5002", "type": "MUTATION", "status": "RUNNING", "errorCode": null,
                "createdAt": "2026-03-02T10:10:00Z", "completedAt": null, "objectCount": "0", "url": null,
                "query": "$ask:bulkOperationRunMutation.mutation" } },
              { "node": {
                "id": "gid://shopify/BulkOperation/5001", "type": "QUERY", "status": "COMPLETED", "errorCode": null,
                "createdAt": "2026-03-02T10:00:00Z", "completedAt": "2026-03-02T10:00:40Z", "objectCount": "2",
                "url": "https://storage.test/results/op5001.jsonl", "query": "$ask:bulkOperationRunQuery.query" } }
            ] } },
            { "bulkOperations": { "edges": [
              { "node": {
                "id": "gid://shopify/BulkOperation/5002", "type": "MUTATION", "status": "COMPLETED", "errorCode": null,
                "createdAt": "2026-03-02T10:10:00Z", "completedAt": "2026-03-02T10:10:05Z", "objectCount": "1",
                "url": "https://storage.test/results/op5002.jsonl", "query": "$ask:bulkOperationRunMutation.mutation" } },
              { "node": {
                "id": "gid://shopify/BulkOperation/5001", "type": "QUERY", "status": "COMPLETED", "errorCode": null,
                "createdAt": "2026-03-02T10:00:00Z", "completedAt": "2026-03-02T10:00:40Z", "objectCount": "2",
                "url": "https://storage.test/results/op5001.jsonl", "query": "$ask:bulkOperationRunQuery.query" } }
            ] } }
          ]
        }
      ]
    },
    "translatableResources": {
      "translatableResources": {
        "edges": [
          { "node": {
            "resourceId": "gid://shopify/Collection/11",
            "translatableContent": [
              { "key": "title", "value": "Longboards", "digest": "c11-title", "locale": "en", "type": "SINGLE_LINE_TEXT_FIELD" },
              { "key": "body_html", "value": "<p>Long boards</p>", "digest": "c11-body", "locale": "en", "type": "HTML" }
            ],
            "translations": [
              { "key": "title", "value": "Planches longues", "locale": "fr", "outdated": false, "updatedAt": "2026-03-01T09:00:00Z" }
            ] } },
          { "node": {
            "resourceId": "gid://shopify/Collection/12",
            "translatableContent": [
              { "key": "title", "value": "Surf wax", "digest": "c12-title", "locale": "en", "type": "SINGLE_LINE_TEXT_FIELD" },
              { "key": "body_html", "value": "<p>Wax for every water</p>", "digest": "c12-body", "locale": "en", "type": "HTML" }
            ],
            "translations": [
              { "key": "body_html", "value": "<p>Cire pour toutes les eaux</p>", "locale": "fr", "outdated": true, "updatedAt": "2026-02-01T09:00:00Z" }
            ] } }
        ],
        "pageInfo": { "endCursor": "eyJsYXN0X2lkIjoxMn0=", "hasNextPage": false }
      }
    },
    "stagedUploadsCreate": {
      "stagedUploadsCreate": { "stagedTargets": ["$staged:tmp/road-04/bulk/import.jsonl"], "userErrors": [] }
    },
    "bulkOperationRunMutation": {
      "bulkOperationRunMutation": {
        "bulkOperation": {
          "id": "gid://shopify/BulkOperation/5002", "status": "CREATED", "errorCode": null,
          "createdAt": "2026-03-02T10:10:00Z", "completedAt": null, "objectCount": "0", "type": "MUTATION", "url": null
        },
        "userErrors": []
      }
    }
  },
  "files": {
    "/results/op5001.jsonl": "{\"resourceId\":\"gid:\\/\\/shopify\\/Collection\\/11\",\"translatableContent\":[{\"key\":\"title\",\"value\":\"Longboards\",\"digest\":\"c11-title\",\"locale\":\"en\",\"type\":\"SINGLE_LINE_TEXT_FIELD\"},{\"key\":\"body_html\",\"value\":\"<p>Long boards<\\/p>\",\"digest\":\"c11-body\",\"locale\":\"en\",\"type\":\"HTML\"}],\"translations\":[{\"key\":\"title\",\"value\":\"Planches longues\",\"locale\":\"fr\",\"outdated\":false,\"updatedAt\":\"2026-03-01T09:00:00Z\",\"market\":null}]}\n{\"resourceId\":\"gid:\\/\\/shopify\\/Collection\\/12\",\"translatableContent\":[{\"key\":\"title\",\"value\":\"Surf wax\",\"digest\":\"c12-title\",\"locale\":\"en\",\"type\":\"SINGLE_LINE_TEXT_FIELD\"},{\"key\":\"body_html\",\"value\":\"<p>Wax for every water<\\/p>\",\"digest\":\"c12-body\",\"locale\":\"en\",\"type\":\"HTML\"}],\"translations\":[{\"key\":\"body_html\",\"value\":\"<p>Cire pour toutes les eaux<\\/p>\",\"locale\":\"fr\",\"outdated\":true,\"updatedAt\":\"2026-02-01T09:00:00Z\",\"market\":null}]}\n",
    "/results/op5002.jsonl": "{\"data\":{\"translationsRegister\":{\"translations\":[{\"key\":\"title\",\"value\":\"Cire de surf\",\"locale\":\"fr\",\"outdated\":false,\"updatedAt\":\"2026-03-02T10:10:04Z\"}],\"userErrors\":[]}},\"__lineNumber\":0}\n"
  }
}

//// section: dialogs
accept:translations-COLLECTION-fr.csv
accept:translations-COLLECTION-fr.csv

//// section: saved
translations-COLLECTION-fr.csv|Type,Identification,Field,Locale,Market,Status,Default content,Translated content

//// section: notifications
Translations export queued|Bulk Operation #5001
Translation export complete|2 rows written to translations-COLLECTION-fr.csv
Translations import queued|Bulk Operation #5002 · 1 resource (skipped: 1 empty)

//// step: connect
await connectByToken('Harbour Surf Co');
return { path: location.pathname };

//// step: export
await click('Translations');
await at('/translations');
await see('Source locale: en.');
// The first locale to translate into is preselected; the road takes another, and collections.
await until('German preselected', () => /German \(de\)/.test(document.querySelector('[aria-label="Target locale"]')?.textContent ?? ''));
await choose('Target locale', 'French (fr)');
await choose('Resource type', 'Collections');
await click('Export to CSV');
await at('/history');
return { path: location.pathname };

//// step: export_sent world=road
// The store was asked for the collections' French translations in one bulk query.
const run = (await driver('asked')).filter((r) => r.rootField === 'bulkOperationRunQuery');
if (run.length !== 1) throw new Error(`${run.length} bulk queries started`);
const query = run[0].arguments.query;
if (!/translatableResources\(resourceType: COLLECTION\)/.test(query) || !/translations\(locale: "fr"\)/.test(query))
  throw new Error(`the bulk query does not ask for French collections:\n${query}`);
return { query: query.split('\n')[0] };

//// step: export_completes
const row = () => document.querySelector('[data-job-id="gid://shopify/BulkOperation/5001"]');
await until('the export in History', row);
await until('the export to complete', () => /Completed/.test(row().textContent), 40000);
return { row: squash(row().textContent) };

//// step: filter_missing_only
const row = document.querySelector('[data-job-id="gid://shopify/BulkOperation/5001"]');
row.querySelector('button[aria-label="Download as CSV"]').click();
await see('Filter translation export');
await see('4 of 4 rows match');
const statuses = await until('the status choices', () => document.querySelector('[data-testid=facet-status]'));
const chips = [...statuses.querySelectorAll('button')].map((b) => b.textContent);
if (JSON.stringify([...chips].sort()) !== JSON.stringify(['missing', 'outdated', 'up_to_date']))
  throw new Error(`status choices ${JSON.stringify(chips)}`);
[...statuses.querySelectorAll('button')].find((b) => b.textContent === 'missing').click();
await see('2 of 4 rows match');
return { chips };

//// step: download_missing_only
await click('Download 2 rows');
await until('the filter dialog to close', () => !document.querySelector('[data-testid=translation-download]'), 30000);
return { path: location.pathname };

//// step: fill_in_one_translation world=road
// The saved file holds the two missing translations, both still empty; the road fills in one.
const name = 'translations-COLLECTION-fr.csv';
const text = await driver('read', { name });
const eol = text.includes('\r\n') ? '\r\n' : '\n';
const lines = text.split(eol).filter((l) => l !== '');
const expected = [
  'Type,Identification,Field,Locale,Market,Status,Default content,Translated content',
  "COLLECTION,'11,body_html,fr,(all markets),missing,<p>Long boards</p>,",
  "COLLECTION,'12,title,fr,(all markets),missing,Surf wax,",
];
if (JSON.stringify(lines) !== JSON.stringify(expected)) throw new Error(`the saved file holds:\n${text}`);
lines[2] += 'Cire de surf';
await driver('write', { name, text: lines.join(eol) + eol });
return { lines };

//// step: import_choice
await click('Translations');
await at('/translations');
// The choices made for the export are kept over the visit to History.
const shows = (label) => document.querySelector(`[aria-label="${label}"]`)?.textContent ?? '';
await until('French kept', () => /French \(fr\)/.test(shows('Target locale')));
await until('Collections kept', () => /Collections/.test(shows('Resource type')));
return { path: location.pathname };

//// step: import_plan
// The button opens the file chooser (the driver answers it with the edited file). A page may open
// it only while handling the user's click, so the click comes first, before anything is awaited.
[...document.querySelectorAll('button')].find((b) => squash(b.textContent) === 'Import from CSV').click();
await see('Ready to import', 30000);
const preview = document.querySelector('[data-testid=import-preview]');
if (!preview.textContent.includes('translations-COLLECTION-fr.csv')) throw new Error(squash(preview.textContent));
const counts = [...preview.querySelectorAll('[data-testid=plan-count]')].map((c) =>
  [...c.querySelectorAll('span')].map((s) => squash(s.textContent)).join(': '));
const want = ['Lines: 1', 'Unchanged: 0', 'Other locale or type: 0', 'Unmatched: 0', 'Missing field: 0', 'Empty: 1'];
if (JSON.stringify(counts) !== JSON.stringify(want)) throw new Error(`the plan counts ${JSON.stringify(counts)}`);
return { counts };

//// step: import_start
await click('Start import');
await at('/history');
const row = () => document.querySelector('[data-job-id="gid://shopify/BulkOperation/5002"]');
await until('the import in History', row);
return { row: squash(row().textContent) };

//// step: store_sent_only_that_translation world=road
const uploaded = await driver('uploaded', { key: 'tmp/road-04/bulk/import.jsonl' });
const want = '{"resourceId":"gid://shopify/Collection/12","translations":[{"key":"title","locale":"fr","translatableContentDigest":"c12-title","value":"Cire de surf"}]}';
if (uploaded === null) throw new Error('nothing was uploaded');
if (uploaded.trim() !== want) throw new Error(`the upload holds:\n${uploaded}`);
const runs = (await driver('asked')).filter((r) => r.rootField === 'bulkOperationRunMutation');
if (runs.length !== 1) throw new Error(`${runs.length} bulk mutations started`);
if (runs[0].arguments.stagedUploadPath !== 'tmp/road-04/bulk/import.jsonl' || !/translationsRegister/.test(runs[0].arguments.mutation))
  throw new Error(`the bulk mutation: ${JSON.stringify(runs[0].arguments)}`);
return { uploaded };

//// step: import_completes
const row = () => document.querySelector('[data-job-id="gid://shopify/BulkOperation/5002"]');
await until('the import to complete', () => /Completed/.test(row()?.textContent ?? ''), 40000);
return { row: squash(row().textContent) };
