import { ErrorAlert } from '@/components/import/PlanNotices';

/**
 * While a file's plan is being sent: why the file can be neither swapped nor discarded (the
 * disabled controls name this note as their reason, by `id`), and a file turned away meanwhile.
 */
export function SendingNotice({ id, filename, refused }: { id: string; filename: string; refused: string | null }) {
  return (
    <>
      <p id={id} role="status" data-testid="import-sending" className="text-muted-foreground">
        <span className="break-all">{filename}</span> is being sent to the store: it can't be swapped or discarded until
        the send has started.
      </p>
      {refused && <ErrorAlert testId="import-intake-error">{refused}</ErrorAlert>}
    </>
  );
}
