import { Check, Loader2 } from 'lucide-react';
import { Button } from '@/components/ui/button';

export function ApplyBar({
  applying,
  building,
  label,
  canApply,
  onApply,
  onDiscard,
  lockedBy,
}: {
  applying: boolean;
  building: boolean;
  label: string;
  canApply: boolean;
  onApply: () => void;
  onDiscard: () => void;
  /** While applying: the id of the note that says why the file can't be discarded. */
  lockedBy?: string;
}) {
  return (
    <div className="flex flex-wrap justify-end gap-2">
      <Button type="button" variant="outline" disabled={applying} aria-describedby={lockedBy} onClick={onDiscard}>
        Discard
      </Button>
      <Button type="button" data-testid="import-apply" disabled={applying || building || !canApply} onClick={onApply}>
        {applying ? (
          <>
            <Loader2 className="animate-spin" />
            Uploading…
          </>
        ) : building ? (
          <>
            <Loader2 className="animate-spin" />
            Building plan…
          </>
        ) : (
          <>
            <Check />
            {label}
          </>
        )}
      </Button>
    </div>
  );
}
