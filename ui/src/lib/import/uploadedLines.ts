// The lines each import step uploaded, kept for the life of the window, so
// that the result inspector can name a refused line by the CSV row it came
// from. The platform's result file names only ids. Lines the shell holds are
// kept there (their address holds them) and asked for by number.
import {
  closeLinesHolder,
  holdLines,
  isHeldLines,
  linesAt,
  newLinesHolder,
  type LinesHolder,
} from '@/lib/largeMessages/heldLines';

const kept = new Map<string, { jsonl: string; lines?: string[]; holder: LinesHolder }>();
/** Steps kept at most; the oldest goes first. */
const KEPT_STEPS = 20;

function forget(opId: string): void {
  const entry = kept.get(opId);
  if (entry) closeLinesHolder(entry.holder);
  kept.delete(opId);
}

export function keepUploadedLines(opId: string, jsonl: string): void {
  forget(opId);
  const holder = newLinesHolder();
  holdLines(holder, [jsonl]);
  kept.set(opId, { jsonl, holder });
  while (kept.size > KEPT_STEPS) forget(kept.keys().next().value as string);
}

/** The uploaded lines `numbers` (from 1) of an operation, each undefined unless this window started it. */
export async function uploadedLines(opId: string, numbers: readonly number[]): Promise<(string | undefined)[]> {
  const entry = kept.get(opId);
  if (!entry) return numbers.map(() => undefined);
  if (isHeldLines(entry.jsonl)) return linesAt(entry.jsonl, numbers);
  const lines = (entry.lines ??= entry.jsonl.split('\n'));
  return numbers.map((n) => lines[n - 1]);
}

/**
 * The CSV row an uploaded line stands for: the first "handle" text found
 * nearest the top of its variables, else the first "title". Null when the
 * line carries neither (metafield and translation lines name only ids).
 */
export function rowName(line: string | undefined): string | null {
  if (!line) return null;
  let value: unknown;
  try {
    value = JSON.parse(line);
  } catch {
    return null;
  }
  return nearest(value, 'handle') ?? nearest(value, 'title');
}

/** Breadth first, so the input's own member wins over one of a nested list. */
function nearest(root: unknown, key: string): string | null {
  let level: unknown[] = [root];
  while (level.length > 0) {
    const next: unknown[] = [];
    for (const v of level) {
      if (v === null || typeof v !== 'object') continue;
      if (!Array.isArray(v)) {
        const found = (v as Record<string, unknown>)[key];
        if (typeof found === 'string' && found !== '') return found;
      }
      next.push(...Object.values(v as Record<string, unknown>));
    }
    level = next;
  }
  return null;
}
