import { FolderOpen, Upload } from 'lucide-react';
import { useRef, useState, type DragEvent } from 'react';
import { Button } from '@/components/ui/button';
import { cn } from '@/lib/utils';

/** The picker and drop zone of an import screen; only the first file of a drop counts. */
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
        role="button"
        tabIndex={0}
        data-testid="import-drop-zone"
        aria-busy={busy}
        onClick={open}
        onKeyDown={(e) => {
          if (e.key === 'Enter' || e.key === ' ') {
            e.preventDefault();
            open();
          }
        }}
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
          'flex cursor-pointer flex-col items-center justify-center gap-2 rounded-xl border-2 border-dashed px-6 py-10 text-center transition-colors outline-none hover:border-primary/60 hover:bg-muted/40 focus-visible:ring-[3px] focus-visible:ring-ring/50',
          over && 'border-primary bg-primary/5',
        )}
      >
        <Upload className="size-8 text-muted-foreground" aria-hidden />
        <div className="font-medium">{title}</div>
        <div className="text-muted-foreground">
          or click to browse · rows are matched by{' '}
          <span className="rounded bg-muted px-1 py-0.5 font-mono text-[11px] text-foreground">id</span>
        </div>
        <Button type="button" variant="outline" size="sm" className="mt-1" tabIndex={-1}>
          <FolderOpen />
          Choose CSV
        </Button>
        {busy && <div className="text-xs text-muted-foreground">Reading file…</div>}
      </div>
    </>
  );
}
