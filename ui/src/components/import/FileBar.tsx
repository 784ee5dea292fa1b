import { FileText, X } from 'lucide-react';
import { Button } from '@/components/ui/button';
import { Tooltip, TooltipContent, TooltipTrigger } from '@/components/ui/tooltip';
import type { ParsedImportFile } from '@/lib/import/intake';
import { fileSummary } from '@/lib/import/text';

/** `lockedBy`, while the file's plan is being sent: the id of the note that says why it can't be swapped. */
export function FileBar({
  file,
  onPickAnother,
  lockedBy,
}: {
  file: ParsedImportFile;
  onPickAnother: () => void;
  lockedBy?: string;
}) {
  return (
    <div className="flex items-center gap-3 rounded-lg border bg-card px-3 py-2" data-testid="import-file-bar">
      <FileText className="size-5 shrink-0 text-primary" aria-hidden />
      <div className="min-w-0 flex-1">
        <div className="truncate font-mono text-[13px]" title={file.filename}>
          {file.filename}
        </div>
        <div className="text-xs text-muted-foreground">
          {fileSummary(file.rows.length, file.headers.length, file.size)}
        </div>
      </div>
      <Tooltip>
        <TooltipTrigger asChild>
          <Button
            type="button"
            variant="ghost"
            size="icon-sm"
            aria-label="Pick another file"
            disabled={lockedBy !== undefined}
            aria-describedby={lockedBy}
            onClick={onPickAnother}
          >
            <X />
          </Button>
        </TooltipTrigger>
        <TooltipContent>Pick another file</TooltipContent>
      </Tooltip>
    </div>
  );
}
