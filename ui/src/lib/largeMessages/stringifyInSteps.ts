// JSON text of a large command argument object, written in steps that return
// to the event loop between them: a plan's 100,000 rows take JSON.stringify
// several hundred milliseconds in one go, long enough to freeze the window.
import { nextTurn } from '@/lib/nextTurn';

// Elements of one array written per step: a few milliseconds of work.
const STEP_ELEMENTS = 2000;

/** A list handed out a slice at a time: an array, or rows kept in another form (a CSV table). */
interface SlicedList {
  readonly length: number;
  slice(from: number, to: number): readonly unknown[];
  /** JSON.stringify of a slice, when the list writes it itself (a CSV table, without a string per cell). */
  sliceJson?(from: number, to: number): string;
}

const isSlicedList = (v: unknown): v is SlicedList =>
  typeof v === 'object' &&
  v !== null &&
  typeof (v as SlicedList).length === 'number' &&
  typeof (v as SlicedList).slice === 'function';

/** The text of a list, slice by slice; the same text as JSON.stringify of the list as an array. */
async function listText(list: SlicedList, parts: string[]): Promise<void> {
  parts.push('[');
  for (let at = 0; at < list.length; at += STEP_ELEMENTS) {
    if (at > 0) {
      parts.push(',');
      await nextTurn();
    }
    const slice = list.sliceJson
      ? list.sliceJson(at, at + STEP_ELEMENTS)
      : JSON.stringify(list.slice(at, at + STEP_ELEMENTS));
    parts.push(slice.slice(1, -1));
  }
  parts.push(']');
}

const isPlainObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && Object.getPrototypeOf(v) === Object.prototype;

/** Writes a plain object as JSON.stringify does. */
async function objectText(value: Record<string, unknown>, parts: string[]): Promise<void> {
  parts.push('{');
  let first = true;
  for (const [key, member] of Object.entries(value)) {
    const list = isSlicedList(member) && (!Array.isArray(member) || member.length > STEP_ELEMENTS) ? member : null;
    const nested = !list && isPlainObject(member) ? member : null;
    const text = list || nested ? null : JSON.stringify(member);
    if (!list && !nested && text === undefined) continue; // as JSON.stringify leaves out undefined members
    if (!first) parts.push(',');
    first = false;
    parts.push(JSON.stringify(key), ':');
    if (list) await listText(list, parts);
    else if (nested) await objectText(nested, parts);
    else parts.push(text as string);
  }
  parts.push('}');
}

/**
 * `JSON.stringify(value)` of a plain object, the same text, with every long
 * array in it (in plain objects, at any depth) written in steps. A member that
 * is a list in another form (it has `length` and `slice`, as a CSV table does)
 * is written as the array of its elements.
 */
export async function stringifyInSteps(value: Record<string, unknown>): Promise<string> {
  const parts: string[] = [];
  await objectText(value, parts);
  return parts.join('');
}
