// Validates every GraphQL document the test run collected against the platform's schema, and
// coerces every JSON line of variables a bulk mutation would run with.
// usage: node validate.mjs SCHEMA_FILE COLLECTION_DIR
// Each *.jsonl file in COLLECTION_DIR holds lines {"document", "source", "test"}, and for a bulk
// mutation's lines also "lines" (the JSON lines as texts). Every distinct document is parsed and
// validated; every line is coerced against its mutation's variable types and held to the
// platform's input limits. Each invalid document or line is printed with its errors and where it
// came from, and the exit status is 1 when any is invalid.
import { readFileSync, readdirSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { buildSchema, parse, validate, GraphQLError } from 'graphql';
import { lineErrors, variableDefinitions } from './bulk_lines.mjs';

const [schemaFile, dir] = process.argv.slice(2);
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

console.log(`${documents.size} distinct GraphQL documents from ${files.length} test processes; ${invalid} invalid`);
console.log(`${lineCount} distinct bulk mutation lines; ${invalidLines} invalid`);
if (invalid > 0 || invalidLines > 0) process.exitCode = 1;
