// The fake Admin API's bulk mutation runner: answers each JSON line of a bulk mutation the way the
// platform writes its result file. A line whose variables the platform would refuse (types, enums,
// required fields, input limits) gets the top-level `errors` envelope and no `data`; any other line
// gets the mutation's payload without user errors. Strings escape "/" as "\/", as the platform's
// result files do.
// usage: node run_bulk_lines.mjs SCHEMA_FILE < {"mutation": text, "jsonl": text}
import { readFileSync } from 'node:fs';
import { buildSchema } from 'graphql';
import { lineErrors, variableDefinitions } from './bulk_lines.mjs';

const schema = buildSchema(readFileSync(process.argv[2], 'utf8'));
const { mutation, jsonl } = JSON.parse(readFileSync(0, 'utf8'));
const op = variableDefinitions(schema, mutation);
const platformJson = (v) => JSON.stringify(v).replaceAll('/', '\\/');

const out = [];
let lineNumber = 0;
for (const line of jsonl.split('\n')) {
  if (!line.trim()) continue;
  const errors = lineErrors(schema, op, line);
  const answer = errors.length
    ? { errors: errors.map((message) => ({ message, extensions: { code: 'INVALID_VARIABLE' } })) }
    : { data: { [op.rootField]: { userErrors: [] } } };
  out.push(platformJson({ ...answer, __lineNumber: lineNumber }));
  lineNumber += 1;
}
process.stdout.write(out.map((l) => `${l}\n`).join(''));
