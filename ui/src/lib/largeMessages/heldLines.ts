// The lines of a plan that the shell holds for the page instead of sending them: a product plan
// of 100,000 rows answers some 46 million characters, nearly all of them its parts' lines, which
// the page only sends back when the plan is applied. In their place the page gets the address
// where the shell holds them (velmorada://app/_lines/…), carries it where the lines went (a
// plan's part, a queued step, the lines an operation uploaded) and sends it back; the shell puts
// the lines in its place. The shell holds them until the page lets go of them, so each address
// has holders here: whatever keeps a plan, a queued step or an operation's lines holds its
// addresses, and an address the last holder lets go of is let go in the shell.

const ADDRESS = /^velmorada:\/\/app\/_lines\/[0-9a-f]{32}$/;

/** Whether a part's lines are the address where the shell holds them rather than the lines. */
export const isHeldLines = (jsonl: string): boolean => ADDRESS.test(jsonl);

/** What holds addresses: a screen's plans, an Apply under way, a queued entry, an operation's lines. */
export interface LinesHolder {
  /** A closed holder holds nothing: what it is handed later is let go at once (a screen left while it built). */
  open: boolean;
}

export const newLinesHolder = (): LinesHolder => ({ open: true });

const holders = new Map<string, Set<LinesHolder>>();

function letGoInShell(address: string): void {
  // Nothing waits for it: lines the shell no longer has are refused, with why, when sent.
  void fetch(address, { method: 'DELETE', cache: 'no-store' }).catch(() => undefined);
}

/** `holder` holds each of `addresses` (other texts are left alone); a closed holder lets go at once. */
export function holdLines(holder: LinesHolder, addresses: Iterable<string>): void {
  for (const address of addresses) {
    if (!isHeldLines(address)) continue;
    if (!holder.open) {
      if (!holders.has(address)) letGoInShell(address);
      continue;
    }
    const set = holders.get(address) ?? new Set<LinesHolder>();
    set.add(holder);
    holders.set(address, set);
  }
}

/** `holder` lets go of every address it holds but those in `keep`. */
export function letGoLines(holder: LinesHolder, keep: Iterable<string> = []): void {
  const kept = new Set(keep);
  for (const [address, set] of holders) {
    if (kept.has(address) || !set.delete(holder) || set.size > 0) continue;
    holders.delete(address);
    letGoInShell(address);
  }
}

/** Lets go of all `holder` holds, and of whatever it is handed from now on. */
export function closeLinesHolder(holder: LinesHolder): void {
  holder.open = false;
  letGoLines(holder);
}

/** The addresses among the lines of a plan's parts (its members that are objects with `jsonl`). */
export function heldLinesOf(plan: object | null): string[] {
  if (!plan) return [];
  return Object.values(plan).flatMap((part: unknown) => {
    const jsonl = typeof part === 'object' && part !== null ? (part as { jsonl?: unknown }).jsonl : undefined;
    return typeof jsonl === 'string' && isHeldLines(jsonl) ? [jsonl] : [];
  });
}

/** Lines `numbers` (from 1) of the lines the shell holds at `address`; undefined past their end. */
export async function linesAt(address: string, numbers: readonly number[]): Promise<(string | undefined)[]> {
  if (numbers.length === 0) return [];
  const response = await fetch(`${address}?n=${numbers.join(',')}`, { cache: 'no-store' });
  if (!response.ok) throw new Error(`The uploaded lines could not be read: status ${response.status}`);
  const lines = (await response.json()) as (string | null)[];
  return lines.map((l) => l ?? undefined);
}
