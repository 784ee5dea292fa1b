import { FolderOpen, Upload } from 'lucide-react';
import { useRef, useState, type DragEvent } from 'react';
import { Button } from '@/components/ui/button';
import { cn } from '@/lib/utils';

/**
 * The picker and drop zone of an import screen; only the first file of a drop counts. A click
 * anywhere in the zone opens the picker; the keyboard reaches it through the zone's one button
 * (a zone that was a button itself held another button inside it).
 */
export function DropZone({ title, onFile, busy }: { title: string; onFile: (file: File) => void; busy: boolean }) {
  const input = useRef<HTMLInputElement>(null);
  const [over, setOver] = useState(false);
  const open = () => input.current?.click();
  const stop = (e: DragEvent) => {
    e.preventDefault();
    e.stopPropagation();
  };
  return (
    <>
      <input
        ref={input}
        type="file"
        accept=".csv,text/csv"
        className="hidden"
        data-testid="import-file-input"
        onChange={(e) => {
          const file = e.currentTarget.files?.[0];
          // Reset so that picking the same file again is read again.
          e.currentTarget.value = '';
          if (file) onFile(file);
        }}
      />
      <div
        data-testid="import-drop-zone"
        aria-busy={busy}
        onClick={open}
        onDragOver={(e) => {
          stop(e);
          setOver(true);
        }}
        onDragLeave={() => setOver(false)}
        onDrop={(e) => {
          stop(e);
          setOver(false);
          const file = e.dataTransfer.files[0];
          if (file) onFile(file);
        }}
        className={cn(
          'flex cursor-pointer flex-col items-center justify-center gap-2 rounded-xl border-2 border-dashed px-6 py-10 text-center transition-colors hover:border-primary/60 hover:bg-muted/40',
          over && 'border-primary bg-primary/5',
        )}
      >
        <Upload className="size-8 text-muted-foreground" aria-hidden />
        <div className="font-medium">{title}</div>
        <div className="text-muted-foreground">
          or click to browse · rows are matched by{' '}
          <span className="rounded bg-muted px-1 py-0.5 font-mono text-[11px] text-foreground">id</span>
        </div>
        <Button
          type="button"
          variant="outline"
          size="sm"
          className="mt-1"
          onClick={(e) => {
            // The zone's own click would open the picker a second time.
            e.stopPropagation();
            open();
          }}
        >
          <FolderOpen />
          Choose CSV
        </Button>
        {busy && <div className="text-xs text-muted-foreground">Reading file…</div>}
      </div>
    </>
  );
}
