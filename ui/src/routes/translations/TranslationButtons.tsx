// The translations screen's two actions: start the bulk export, and choose an edited file to plan
// its import.
import { Download, Loader2, Upload } from 'lucide-react';
import { useRef, type ChangeEvent, type ReactNode } from 'react';
import { Button } from '@/components/ui/button';
import { Tooltip, TooltipContent, TooltipTrigger } from '@/components/ui/tooltip';

function WithTooltip({ text, children }: { text: string; children: ReactNode }) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <span className="inline-flex">{children}</span>
      </TooltipTrigger>
      <TooltipContent>{text}</TooltipContent>
    </Tooltip>
  );
}

export interface TranslationButtonsProps {
  exporting: boolean;
  importing: boolean;
  /** No target locale is chosen: neither action has one to work for. */
  noTarget: boolean;
  /** Without a target: the id of the notice that says why there is none. */
  offBecause?: string;
  onExport: () => void;
  onFile: (file: File) => void;
  /** While a plan is being sent: the id of the note that says why no other file can be chosen. */
  lockedBy?: string;
}

export function TranslationButtons({
  exporting,
  importing,
  noTarget,
  offBecause,
  onExport,
  onFile,
  lockedBy,
}: TranslationButtonsProps) {
  const importWhy = [lockedBy, offBecause].filter(Boolean).join(' ') || undefined;
  const fileInput = useRef<HTMLInputElement>(null);
  const onFileChosen = (e: ChangeEvent<HTMLInputElement>) => {
    const file = e.target.files?.[0];
    // Reset, so that choosing the same file again is a new choice.
    e.target.value = '';
    if (file) onFile(file);
  };
  return (
    <div className="flex flex-wrap gap-2">
      <WithTooltip text="Kick off a Shopify bulk operation. The job will appear in History — download the CSV once it's Completed.">
        <Button onClick={onExport} disabled={exporting || noTarget} aria-describedby={offBecause}>
          {exporting ? <Loader2 className="animate-spin" /> : <Download />}
          Export to CSV
        </Button>
      </WithTooltip>
      <WithTooltip text="Upload an edited CSV. Translations are written back via a Shopify bulk mutation; the job appears in History.">
        <Button
          variant="outline"
          onClick={() => fileInput.current?.click()}
          disabled={importing || noTarget}
          aria-describedby={importWhy}
        >
          {importing ? <Loader2 className="animate-spin" /> : <Upload />}
          Import from CSV
        </Button>
      </WithTooltip>
      <input
        ref={fileInput}
        type="file"
        accept=".csv,text/csv"
        className="hidden"
        data-testid="translations-file"
        onChange={onFileChosen}
      />
    </div>
  );
}
