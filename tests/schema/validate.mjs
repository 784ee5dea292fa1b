// Validates every GraphQL document the test run collected against the platform's schema, and
// coerces every JSON line of variables a bulk mutation would run with.
// usage: node validate.mjs SCHEMA_FILE COLLECTION_DIR [COLUMN_FIXTURE...]
// Each *.jsonl file in COLLECTION_DIR holds lines {"document", "source", "test"}, and for a bulk
// mutation's lines also "lines" (the JSON lines as texts). Every distinct document is parsed and
// validated; every line is coerced against its mutation's variable types and held to the
// platform's input limits. Each invalid document or line is printed with its errors and where it
// came from, and the exit status is 1 when any is invalid.
// A column fixture (tests/fixtures/export_columns/) adds the products queries the interface builds;
// each must also select every key path the download reads for its headers.
import { readFileSync, readdirSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { buildSchema, parse, validate, GraphQLError } from 'graphql';
import { lineErrors, variableDefinitions } from './bulk_lines.mjs';

const [schemaFile, dir, ...columnFixtures] = process.argv.slice(2);
if (!schemaFile || !dir) {
  console.error('usage: node validate.mjs SCHEMA_FILE COLLECTION_DIR');
  process.exit(64);
}

const schema = buildSchema(readFileSync(schemaFile, 'utf8'));

// document text -> the places it was sent from
const documents = new Map();
// document text -> line text -> the places it came from
const bulkLines = new Map();
const files = existsSync(dir) ? readdirSync(dir).filter((f) => f.endsWith('.jsonl')).sort() : [];
for (const file of files) {
  const lines = readFileSync(join(dir, file), 'utf8').split('\n');
  lines.forEach((line, i) => {
    if (!line.trim()) return;
    let entry;
    try {
      entry = JSON.parse(line);
    } catch (e) {
      console.error(`${file}:${i + 1}: unreadable collection line (${e.message})`);
      process.exitCode = 1;
      return;
    }
    const where = `${entry.test || '(no test)'} via ${entry.source || '?'}`;
    if (!documents.has(entry.document)) documents.set(entry.document, new Set());
    documents.get(entry.document).add(where);
    if (Array.isArray(entry.lines)) {
      if (!bulkLines.has(entry.document)) bulkLines.set(entry.document, new Map());
      const byLine = bulkLines.get(entry.document);
      for (const l of entry.lines) {
        if (!byLine.has(l)) byLine.set(l, new Set());
        byLine.get(l).add(where);
      }
    }
  });
}

// The fixture's queries join the collection; their key paths are checked below.
const pathChecks = [];
for (const file of columnFixtures) {
  const fixture = JSON.parse(readFileSync(file, 'utf8'));
  for (const c of fixture.cases) {
    const text = c.query.join('\n');
    const where = `${c.name} via ${file}`;
    if (!documents.has(text)) documents.set(text, new Set());
    documents.get(text).add(where);
    pathChecks.push({ text, where, paths: c.paths });
  }
}

let invalid = 0;
for (const [text, places] of documents) {
  let errors;
  try {
    errors = validate(schema, parse(text));
  } catch (e) {
    errors = [e instanceof GraphQLError ? e : new GraphQLError(String(e))];
  }
  if (errors.length === 0) continue;
  invalid += 1;
  console.log('INVALID GraphQL document, sent by:');
  for (const p of places) console.log(`  ${p}`);
  console.log('---');
  console.log(text);
  console.log('---');
  for (const err of errors) {
    const loc = err.locations?.map((l) => `${l.line}:${l.column}`).join(', ');
    console.log(`  ${loc ? `[${loc}] ` : ''}${err.message}`);
  }
  console.log();
}

let lineCount = 0;
let invalidLines = 0;
for (const [text, byLine] of bulkLines) {
  let op;
  try {
    op = variableDefinitions(schema, text);
  } catch {
    continue; // the document itself is reported above
  }
  for (const [line, places] of byLine) {
    lineCount += 1;
    const errors = lineErrors(schema, op, line);
    if (errors.length === 0) continue;
    invalidLines += 1;
    console.log('INVALID bulk mutation line, written by:');
    for (const p of places) console.log(`  ${p}`);
    console.log(`  mutation: ${text}`);
    console.log(`  line: ${line.length > 2000 ? `${line.slice(0, 2000)}…` : line}`);
    for (const e of errors) console.log(`  ${e}`);
    console.log();
  }
}

// Where a selection set answers a response key: every field under that alias or name, also inside
// inline fragments, merged as the platform merges them.
function selected(selections, key) {
  const out = [];
  for (const s of selections) {
    if (s.kind === 'InlineFragment') out.push(...selected(s.selectionSet.selections, key));
    else if (s.kind === 'Field' && (s.alias?.value ?? s.name.value) === key) out.push(s);
  }
  return out;
}
const under = (fields) => fields.flatMap((f) => f.selectionSet?.selections ?? []);
const walk = (selections, keys) => keys.reduce((sel, k) => under(selected(sel, k)), selections);
const selects = (selections, keys) => {
  const parent = walk(selections, keys.slice(0, -1));
  const leaf = selected(parent, keys.at(-1));
  return leaf.length > 0 && leaf.every((f) => !f.selectionSet);
};

// The download makes some keys itself from fields the query selects.
function pathProblem(productNode, path) {
  let node = productNode;
  let rest = path;
  if (path[0] === '__variant') {
    node = walk(productNode, ['variants', 'edges', 'node']);
    rest = path.slice(1);
    if (!selects(node, ['id'])) return 'variant nodes do not select id';
  }
  const [first] = rest;
  if (/^_image\d+_(src|alt)$/.test(first)) {
    const media = walk(node, ['media', 'edges', 'node']);
    if (!selects(media, ['__typename'])) return 'media nodes do not select __typename';
    return selects(media, ['image', first.endsWith('src') ? 'url' : 'altText']) ? null : 'no image media selected';
  }
  if (/^_option[123]_(name|value)$/.test(first))
    return selects(node, ['selectedOptions', 'name']) && selects(node, ['selectedOptions', 'value']) ? null : 'selectedOptions not selected';
  if (first === '_inventory_tracked') return selects(node, ['inventoryItem', 'tracked']) ? null : 'inventoryItem.tracked not selected';
  return selects(node, rest) ? null : 'not selected';
}

for (const { text, where, paths } of pathChecks) {
  let productNode;
  try {
    productNode = walk(parse(text).definitions[0].selectionSet.selections, ['products', 'edges', 'node']);
  } catch {
    continue; // reported as invalid above
  }
  const problems = [];
  for (const [header, alternatives] of paths)
    for (const path of alternatives) {
      const problem = pathProblem(productNode, path);
      if (problem) problems.push(`  ${header}: ${path.join('.')}: ${problem}`);
    }
  if (problems.length === 0) continue;
  invalid += 1;
  console.log(`COLUMN PATHS NOT SELECTED by the query of ${where}:`);
  for (const p of problems) console.log(p);
  console.log();
}

console.log(`${documents.size} distinct GraphQL documents from ${files.length} test processes; ${invalid} invalid`);
console.log(`${lineCount} distinct bulk mutation lines; ${invalidLines} invalid`);
if (invalid > 0 || invalidLines > 0) process.exitCode = 1;
