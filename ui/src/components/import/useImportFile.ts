import { useCallback } from 'react';
import { readImportFile, type IntakeKind } from '@/lib/import/intake';
import { useKeptCell } from '@/state/keptState';
import { acceptFile, beginApply, discardFile, isSending, keptImportCell } from './keptImport';
import { useDropsWhileSending } from './useDropsWhileSending';

/**
 * The accepted file of an import screen, kept under `key` (the screen and its
 * store) while the window is open: leaving the screen and coming back finds
 * the file, a read still under way, or the state of its Apply. A file read
 * after another one was picked, or after a discard, is dropped. While its plan
 * is being sent (`sending`) the file stays: a pick, or a file dropped anywhere
 * on the window, is turned away with why.
 */
export function useImportFile(key: string, intakeKind: IntakeKind) {
  const cell = keptImportCell(key);
  const kept = useKeptCell(cell);
  const { file, intakeError, reading, apply: applyState } = kept;

  const accept = useCallback(
    (picked: File) => acceptFile(cell, picked.name, () => readImportFile(picked, intakeKind)),
    [cell, intakeKind],
  );
  const discard = useCallback(() => discardFile(cell), [cell]);
  const startApply = useCallback(() => beginApply(cell, cell.get().file?.filename ?? ''), [cell]);

  const sending = isSending(kept);
  const acceptDropped = useCallback((dropped: File) => void accept(dropped), [accept]);
  useDropsWhileSending(sending, acceptDropped);

  return { file, intakeError, reading, applyState, sending, accept, discard, startApply };
}

export type ImportFile = ReturnType<typeof useImportFile>;
