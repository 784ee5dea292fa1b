import { useCallback, useEffect, useRef, useState } from 'react';
import { readImportFile, type ParsedImportFile } from '@/lib/import/intake';

/** The accepted file of an import screen; a file read after another one was picked is dropped. */
export function useImportFile(missingIdMessage: string, onPick: () => void) {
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
      onPick();
      setReading(true);
      const intake = await readImportFile(picked, missingIdMessage);
      if (mine !== generation.current) return;
      setReading(false);
      if ('file' in intake) setFile(intake.file);
      else setIntakeError(intake.error);
    },
    [missingIdMessage, onPick],
  );

  const discard = useCallback(() => {
    generation.current += 1;
    setReading(false);
    setFile(null);
    setIntakeError(null);
  }, []);

  return { file, intakeError, reading, accept, discard };
}
