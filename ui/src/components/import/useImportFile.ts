import { useCallback } from 'react';
import { readImportFile, type IntakeKind } from '@/lib/import/intake';
import { useKeptCell } from '@/state/keptState';
import { acceptFile, beginApply, discardFile, keptImportCell } from './keptImport';

/**
 * The accepted file of an import screen, kept under `key` (the screen and its
 * store) while the window is open: leaving the screen and coming back finds
 * the file, a read still under way, or the state of its Apply. A file read
 * after another one was picked, or after a discard, is dropped.
 */
export function useImportFile(key: string, intakeKind: IntakeKind) {
  const cell = keptImportCell(key);
  const { file, intakeError, reading, apply: applyState } = useKeptCell(cell);

  const accept = useCallback(
    (picked: File) => acceptFile(cell, () => readImportFile(picked, intakeKind)),
    [cell, intakeKind],
  );
  const discard = useCallback(() => discardFile(cell), [cell]);
  const startApply = useCallback(() => beginApply(cell, cell.get().file?.filename ?? ''), [cell]);

  return { file, intakeError, reading, applyState, accept, discard, startApply };
}

export type ImportFile = ReturnType<typeof useImportFile>;
