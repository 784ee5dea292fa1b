import { useCallback, useEffect, useRef, useState } from 'react';
import { readImportFile, type IntakeKind, type ParsedImportFile } from '@/lib/import/intake';

/**
 * The accepted file of an import screen; a file read after another one was picked is dropped.
 * `onReset` runs whenever the screen starts over: a file picked, or the file discarded.
 */
export function useImportFile(intakeKind: IntakeKind, onReset: () => void) {
  const [file, setFile] = useState<ParsedImportFile | null>(null);
  const [intakeError, setIntakeError] = useState<string | null>(null);
  const [reading, setReading] = useState(false);
  const generation = useRef(0);
  useEffect(
    () => () => {
      generation.current += 1;
    },
    [],
  );

  const accept = useCallback(
    async (picked: File) => {
      const mine = ++generation.current;
      setIntakeError(null);
      onReset();
      setReading(true);
      const intake = await readImportFile(picked, intakeKind);
      if (mine !== generation.current) return;
      setReading(false);
      if ('file' in intake) setFile(intake.file);
      else setIntakeError(intake.error);
    },
    [intakeKind, onReset],
  );

  const discard = useCallback(() => {
    generation.current += 1;
    setReading(false);
    setFile(null);
    setIntakeError(null);
    onReset();
  }, [onReset]);

  return { file, intakeError, reading, accept, discard };
}

export type ImportFile = ReturnType<typeof useImportFile>;
