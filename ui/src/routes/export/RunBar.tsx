// The export card's foot: the dry run's sample size, the dry run and the export's start.
import { DownloadIcon, Loader2, PlayIcon } from 'lucide-react';
import { Button } from '@/components/ui/button';
import { CardFooter } from '@/components/ui/card';
import { Input } from '@/components/ui/input';

export interface RunBarProps {
  sampleText: string;
  onSampleText: (text: string) => void;
  onDryRun: () => void;
  onExport: () => void;
  exporting: boolean;
}

export function RunBar({ sampleText, onSampleText, onDryRun, onExport, exporting }: RunBarProps) {
  return (
    <CardFooter className="flex flex-wrap items-center gap-2">
      <label htmlFor="dry-run-sample" className="text-muted-foreground">
        Dry-run sample
      </label>
      <Input
        id="dry-run-sample"
        className="h-7 w-14 text-center"
        value={sampleText}
        onChange={(e) => onSampleText(e.target.value)}
      />
      <span className="text-muted-foreground">products</span>
      <div className="flex-1" />
      <Button variant="outline" size="sm" onClick={onDryRun}>
        <PlayIcon />
        Dry run preview
      </Button>
      <Button size="sm" onClick={onExport} disabled={exporting}>
        {exporting ? <Loader2 className="animate-spin" /> : <DownloadIcon />}
        {exporting ? 'Queueing…' : 'Export all to CSV'}
      </Button>
    </CardFooter>
  );
}
