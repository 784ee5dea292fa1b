import { DropZone } from '@/components/import/DropZone';
import { ErrorAlert } from '@/components/import/PlanNotices';
import type { ImportFile } from '@/components/import/useImportFile';

/** Before a file is accepted: the picker and drop zone, and why the last file was turned away. */
export function FileIntake({ title, intake }: { title: string; intake: ImportFile }) {
  return (
    <>
      <DropZone title={title} onFile={(f) => void intake.accept(f)} busy={intake.reading} />
      {intake.intakeError && <ErrorAlert testId="import-intake-error">{intake.intakeError}</ErrorAlert>}
    </>
  );
}
