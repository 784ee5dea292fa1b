// The variables of a bulk mutation's JSON lines, checked the way the platform checks each line:
// every line is coerced against the mutation's variable types (graphql-js), then held to the
// platform's input limits. Used by the schema check (validate.mjs) and by the fake Admin API's
// bulk runner (run_bulk_lines.mjs), so both refuse exactly the same lines.
import {
  getVariableValues,
  isInputObjectType,
  isListType,
  isNonNullType,
  parse,
  typeFromAST,
} from 'graphql';

// Any input list holds at most 250 items, but for productSet's variants: a product's whole variant
// list, up to 2,048. metafieldsSet takes at most 25 metafields per call.
export const INPUT_LIST_LIMIT = 250;
export const PRODUCT_SET_VARIANT_LIMIT = 2048;
export const METAFIELDS_PER_CALL = 25;

function listLimit(rootField, path) {
  return rootField === 'productSet' && path === '$input.variants' ? PRODUCT_SET_VARIANT_LIMIT : INPUT_LIST_LIMIT;
}

function unwrap(type) {
  return isNonNullType(type) ? type.ofType : type;
}

// Every list in the value longer than the platform takes, with where it sits.
function listLimitErrors(value, type, path, out, rootField) {
  const t = unwrap(type);
  if (value === null || value === undefined) return;
  if (isListType(t)) {
    if (Array.isArray(value)) {
      const limit = listLimit(rootField, path);
      if (value.length > limit)
        out.push(`${path}: The input array size of ${value.length} is greater than the maximum allowed of ${limit}.`);
      value.forEach((item, i) => listLimitErrors(item, t.ofType, `${path}[${i}]`, out, rootField));
    }
    return;
  }
  if (isInputObjectType(t) && typeof value === 'object') {
    const fields = t.getFields();
    for (const [name, v] of Object.entries(value))
      if (fields[name]) listLimitErrors(v, fields[name].type, `${path}.${name}`, out, rootField);
  }
}

// The operation's variable definitions, or the parse error's text.
export function variableDefinitions(schema, documentText) {
  const doc = parse(documentText);
  const op = doc.definitions.find((d) => d.kind === 'OperationDefinition');
  if (!op) throw new Error('no operation in the document');
  const rootField = op.selectionSet.selections.find((s) => s.kind === 'Field')?.name.value;
  return { defs: op.variableDefinitions ?? [], rootField };
}

// The problems of one line (empty when the platform would accept its variables).
export function lineErrors(schema, op, lineText) {
  let vars;
  try {
    vars = JSON.parse(lineText);
  } catch (e) {
    return [`not JSON: ${e.message}`];
  }
  if (vars === null || typeof vars !== 'object' || Array.isArray(vars)) return ['a line must be one JSON object'];
  const known = new Set(op.defs.map((d) => d.variable.name.value));
  const errors = [];
  for (const name of Object.keys(vars))
    if (!known.has(name)) errors.push(`variable $${name} is not defined by the mutation`);
  const { errors: coercion } = getVariableValues(schema, op.defs, vars);
  for (const e of coercion ?? []) errors.push(e.message);
  if (errors.length) return errors;
  for (const d of op.defs) {
    const name = d.variable.name.value;
    const type = typeFromAST(schema, d.type);
    listLimitErrors(vars[name], type, `$${name}`, errors, op.rootField);
  }
  if (op.rootField === 'metafieldsSet' && Array.isArray(vars.metafields) && vars.metafields.length > METAFIELDS_PER_CALL)
    errors.push(`$metafields: metafieldsSet takes at most ${METAFIELDS_PER_CALL} metafields, got ${vars.metafields.length}`);
  return errors;
}
