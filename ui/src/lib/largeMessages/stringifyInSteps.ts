// JSON text of a large command argument object, written in steps that return
// to the event loop between them: a plan's 100,000 rows take JSON.stringify
// several hundred milliseconds in one go, long enough to freeze the window.
import type { TextOut } from '@/lib/csv/csvTable';
import { nextTurn } from '@/lib/nextTurn';

// Elements of one array written per step: a few milliseconds of work.
const STEP_ELEMENTS = 2000;

/** A list handed out a slice at a time: an array, or rows kept in another form (a CSV table). */
interface SlicedList {
  readonly length: number;
  slice(from: number, to: number): readonly unknown[];
  /** The JSON of a slice's elements, when the list writes it itself (a CSV table, see `CsvTable.appendRowsJson`). */
  appendRowsJson?(from: number, to: number, out: TextOut): void;
}

const isSlicedList = (v: unknown): v is SlicedList =>
  typeof v === 'object' &&
  v !== null &&
  typeof (v as SlicedList).length === 'number' &&
  typeof (v as SlicedList).slice === 'function';

/** Where the text goes as it is written: kept, and handed on in parts once they are long enough. */
class TextSink implements TextOut {
  private pieces: string[] = [];
  private chars = 0;

  constructor(
    private readonly partChars = Infinity,
    private readonly onPart: (part: string) => Promise<void> = () => Promise.resolve(),
  ) {}

  push(...texts: readonly string[]): void {
    for (const text of texts) {
      this.pieces.push(text);
      this.chars += text.length;
    }
  }

  /** Between two steps: a part long enough is handed on, and the event loop has its turn. */
  async step(): Promise<void> {
    if (this.chars >= this.partChars) await this.onPart(this.rest());
    else await nextTurn();
  }

  /** What is kept and not yet handed on, which it no longer keeps. */
  rest(): string {
    const text = this.pieces.join('');
    this.pieces = [];
    this.chars = 0;
    return text;
  }
}

/** The text of a list, slice by slice; the same text as JSON.stringify of the list as an array. */
async function listText(list: SlicedList, parts: TextSink): Promise<void> {
  parts.push('[');
  for (let at = 0; at < list.length; at += STEP_ELEMENTS) {
    if (at > 0) {
      parts.push(',');
      await parts.step();
    }
    if (list.appendRowsJson) list.appendRowsJson(at, at + STEP_ELEMENTS, parts);
    else parts.push(JSON.stringify(list.slice(at, at + STEP_ELEMENTS)).slice(1, -1));
  }
  parts.push(']');
}

const isPlainObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && Object.getPrototypeOf(v) === Object.prototype;

/** Writes a plain object as JSON.stringify does. */
async function objectText(value: Record<string, unknown>, parts: TextSink): Promise<void> {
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
  const parts = new TextSink();
  await objectText(value, parts);
  return parts.rest();
}

/**
 * The text of `stringifyInSteps`, handed to `onPart` as it is written, in
 * parts of at least `partChars` characters (each awaited before the text goes
 * on), so the whole text is never held at once. Answers the end of the text
 * that no part took: all of it when it is shorter than one part.
 */
export async function writeInParts(
  value: Record<string, unknown>,
  partChars: number,
  onPart: (part: string) => Promise<void>,
): Promise<string> {
  const parts = new TextSink(partChars, onPart);
  await objectText(value, parts);
  return parts.rest();
}
