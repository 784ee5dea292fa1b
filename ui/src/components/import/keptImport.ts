// What an import screen keeps per store while the window is open: the file the
// user chose (or why it was turned away), a read still under way, and what
// became of its Apply. A read or a send outlives the screen that began it and
// records its outcome here, so a screen opened again finds it; each pick and
// each discard takes a new ticket, and a read of an older ticket is dropped.
// While a file's plan is being sent the file stays as it is: a pick is turned
// away and a discard does nothing, so the screen shows the file being written.
import type { ParsedImportFile } from '@/lib/import/intake';
import { keptCell, type KeptCell } from '@/state/keptState';

/** What became of pressing Apply for the kept file. */
export type ApplyState =
  /** The plan of the kept file `filename` is on its way: the file can be neither replaced nor discarded. */
  | { state: 'sending'; filename: string }
  /**
   * The first step started (`opId` null: the apply had no bulk step, only its
   * membership calls, and is done). The file is no longer held: its plan was
   * sent and is never offered again.
   */
  | { state: 'sent'; filename: string; opId: string | null; steps: string[] }
  | { state: 'failed'; error: string };

/** `F`: the screen's read file (the product and collection screens' parsed table). */
export interface KeptImport<F = ParsedImportFile> {
  ticket: number;
  reading: boolean;
  /** Held once: the screen shows and plans this very object, never a copy. */
  file: F | null;
  intakeError: string | null;
  apply: ApplyState | null;
}

export type ApplyOutcome = { ok: true; opId: string | null; steps: string[] } | { ok: false; error: string };

let lastTicket = 0;

const fresh = <F>(): KeptImport<F> => ({
  ticket: ++lastTicket,
  reading: false,
  file: null,
  intakeError: null,
  apply: null,
});

export function keptImportCell<F = ParsedImportFile>(key: string): KeptCell<KeptImport<F>> {
  return keptCell(key, fresh<F>);
}

/** Whether the kept file's plan is being sent, so that the file must stay as it is. */
export function isSending(s: KeptImport<unknown>): boolean {
  return s.apply?.state === 'sending';
}

/** Why a file picked or dropped while another one's plan is being sent was not taken. */
function sendingRefusal(picked: string, sending: string): string {
  return `${picked} was not taken: ${sending} is being sent to the store. Choose it again once the send has started or failed.`;
}

/**
 * Starts over with a picked file (`name` is its name): `read` runs to its end even when the
 * screen is left meanwhile. While the kept file is being sent the pick is turned away, with why,
 * and `read` is never run.
 */
export async function acceptFile<F>(
  cell: KeptCell<KeptImport<F>>,
  name: string,
  read: () => Promise<{ file: F } | { error: string }>,
): Promise<void> {
  const now = cell.get();
  if (now.apply?.state === 'sending') {
    cell.set({ ...now, intakeError: sendingRefusal(name, now.apply.filename) });
    return;
  }
  const mine = { ...fresh<F>(), reading: true };
  cell.set(mine);
  const intake = await read();
  cell.set((s) =>
    s.ticket !== mine.ticket
      ? s
      : { ...s, reading: false, ...('file' in intake ? { file: intake.file } : { intakeError: intake.error }) },
  );
}

/** Forgets the file, its read if one is under way, and what its Apply left; a file being sent stays. */
export function discardFile<F>(cell: KeptCell<KeptImport<F>>): void {
  if (isSending(cell.get())) return;
  cell.set(fresh<F>());
}

/**
 * Marks the kept file as being sent and returns what records the send's
 * outcome. The file stays as it is until then (picks are turned away, a
 * discard does nothing), so the outcome is always the kept file's.
 */
export function beginApply<F>(cell: KeptCell<KeptImport<F>>, filename: string): (outcome: ApplyOutcome) => void {
  cell.set((s) => ({ ...s, apply: { state: 'sending', filename } }));
  // A pick turned away while sending is no longer the news once the send has ended.
  return (outcome) =>
    cell.set((s) => {
      if (!outcome.ok) return { ...s, intakeError: null, apply: { state: 'failed', error: outcome.error } };
      return {
        ...s,
        file: null,
        intakeError: null,
        apply: { state: 'sent', filename, opId: outcome.opId, steps: outcome.steps },
      };
    });
}
