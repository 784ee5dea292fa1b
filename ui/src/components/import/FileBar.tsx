import { FileText, X } from 'lucide-react';
import { Button } from '@/components/ui/button';
import { Tooltip, TooltipContent, TooltipTrigger } from '@/components/ui/tooltip';
import type { ParsedImportFile } from '@/lib/import/intake';
import { fileSummary } from '@/lib/import/text';

export function FileBar({ file, onPickAnother }: { file: ParsedImportFile; onPickAnother: () => void }) {
  return (
    <div className="flex items-center gap-3 rounded-lg border bg-card px-3 py-2" data-testid="import-file-bar">
      <FileText className="size-5 shrink-0 text-primary" aria-hidden />
      <div className="min-w-0 flex-1">
        <div className="truncate font-mono text-[13px]">{file.filename}</div>
        <div className="text-xs text-muted-foreground">
          {fileSummary(file.rows.length, file.headers.length, file.size)}
        </div>
      </div>
      <Tooltip>
        <TooltipTrigger asChild>
          <Button type="button" variant="ghost" size="icon-sm" aria-label="Pick another file" onClick={onPickAnother}>
            <X />
          </Button>
        </TooltipTrigger>
        <TooltipContent>Pick another file</TooltipContent>
      </Tooltip>
    </div>
  );
}
