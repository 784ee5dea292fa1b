// What an import screen keeps per store while the window is open: the file the
// user chose (or why it was turned away), a read still under way, and what
// became of its Apply. A read or a send outlives the screen that began it and
// records its outcome here, so a screen opened again finds it; each pick and
// each discard takes a new ticket, and an outcome of an older ticket is dropped.
import type { ParsedImportFile } from '@/lib/import/intake';
import { keptCell, type KeptCell } from '@/state/keptState';

/** What became of pressing Apply for the kept file. */
export type ApplyState =
  | { state: 'sending' }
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

/** Starts over with a picked file: `read` runs to its end even when the screen is left meanwhile. */
export async function acceptFile<F>(
  cell: KeptCell<KeptImport<F>>,
  read: () => Promise<{ file: F } | { error: string }>,
): Promise<void> {
  const mine = { ...fresh<F>(), reading: true };
  cell.set(mine);
  const intake = await read();
  cell.set((s) =>
    s.ticket !== mine.ticket
      ? s
      : { ...s, reading: false, ...('file' in intake ? { file: intake.file } : { intakeError: intake.error }) },
  );
}

/** Forgets the file, its read if one is under way, and what its Apply left. */
export function discardFile<F>(cell: KeptCell<KeptImport<F>>): void {
  cell.set(fresh<F>());
}

/**
 * Marks the kept file as being sent and returns what records the send's
 * outcome: nothing, if the file was discarded or replaced meanwhile (the send
 * itself carries on; History shows it).
 */
export function beginApply<F>(cell: KeptCell<KeptImport<F>>, filename: string): (outcome: ApplyOutcome) => void {
  const { ticket } = cell.get();
  cell.set((s) => ({ ...s, apply: { state: 'sending' } }));
  return (outcome) =>
    cell.set((s) => {
      if (s.ticket !== ticket) return s;
      if (!outcome.ok) return { ...s, apply: { state: 'failed', error: outcome.error } };
      return { ...s, file: null, apply: { state: 'sent', filename, opId: outcome.opId, steps: outcome.steps } };
    });
}
