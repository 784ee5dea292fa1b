// Saved filters and column choices per store and export kind. The list shown and every change act
// on the list read for the current store and kind only: the cache entry is keyed by them, and a
// write cancels a read still running for that key, so an answer read before the write cannot
// bring the old list back.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { BookmarkIcon, ChevronDownIcon, SaveIcon, Trash2Icon } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { Button } from '@/components/ui/button';
import { Input } from '@/components/ui/input';
import { Popover, PopoverContent, PopoverTrigger } from '@/components/ui/popover';
import { exportQueriesQuery } from '@/lib/queries';
import { saveExportQueries, type SavedQuery } from '@/lib/storeService';
import { deleteEntry, hasEntryNamed, saveEntry } from './savedQueryList';

export interface SavedQueriesProps {
  storeId: string;
  currentQuery: unknown;
  currentColumns: string[];
  onLoad: (query: unknown, columns: string[]) => void;
  namespace?: string;
}

export function SavedQueries({ storeId, currentQuery, currentColumns, onLoad, namespace }: SavedQueriesProps) {
  const queryClient = useQueryClient();
  const savedQueries = exportQueriesQuery(storeId, namespace);
  const { data: list } = useQuery(savedQueries);
  const [listOpen, setListOpen] = useState(false);
  const [saveOpen, setSaveOpen] = useState(false);
  const [name, setName] = useState('');
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (!saveOpen) return;
    const t = setTimeout(() => input.current?.focus(), 50);
    return () => clearTimeout(t);
  }, [saveOpen]);

  const commit = (next: SavedQuery[]) => {
    void queryClient.cancelQueries({ queryKey: savedQueries.queryKey, exact: true });
    queryClient.setQueryData(savedQueries.queryKey, next);
    void saveExportQueries(storeId, next, namespace);
  };

  const save = () => {
    if (!list) return;
    const next = saveEntry(list, name, currentQuery, currentColumns);
    if (!next) return;
    commit(next);
    setName('');
    setSaveOpen(false);
  };

  const entries = list ?? [];
  const ready = list !== undefined;

  return (
    <div className="flex flex-wrap items-center gap-2 text-[13px]" data-testid="saved-queries">
      <BookmarkIcon className="size-4 text-muted-foreground" />
      <span className="text-muted-foreground">Saved queries</span>
      <Popover open={listOpen} onOpenChange={setListOpen}>
        <PopoverTrigger asChild>
          <Button variant="outline" size="xs" disabled={entries.length === 0}>
            {entries.length === 0 ? (
              'None saved'
            ) : (
              <>
                {entries.length} saved
                <ChevronDownIcon />
              </>
            )}
          </Button>
        </PopoverTrigger>
        <PopoverContent align="start" aria-label="Saved queries" className="w-[260px] p-1">
          <ul className="flex flex-col" aria-label="Saved queries">
            {entries.map((q) => (
              <li key={q.id} className="group flex items-center gap-1 rounded-sm hover:bg-accent">
                <button
                  type="button"
                  className="min-w-0 flex-1 truncate px-2 py-1.5 text-left"
                  title={q.name}
                  onClick={() => {
                    onLoad(q.query, q.columns);
                    setListOpen(false);
                  }}
                >
                  {q.name}
                </button>
                <Button
                  variant="ghost"
                  size="icon-xs"
                  aria-label={`Delete ${q.name}`}
                  className="opacity-0 group-hover:opacity-100 focus-visible:opacity-100 hover:text-destructive"
                  onClick={(e) => {
                    e.stopPropagation();
                    commit(deleteEntry(entries, q.id));
                  }}
                >
                  <Trash2Icon />
                </Button>
              </li>
            ))}
          </ul>
        </PopoverContent>
      </Popover>
      <Popover open={saveOpen} onOpenChange={setSaveOpen}>
        <PopoverTrigger asChild>
          <Button variant="ghost" size="xs" disabled={!ready}>
            <SaveIcon />
            Save current
          </Button>
        </PopoverTrigger>
        <PopoverContent align="start" aria-label="Save current query" className="flex w-[220px] flex-col gap-2 p-2">
          <label className="text-xs font-medium text-muted-foreground" htmlFor="saved-query-name">
            Query name
          </label>
          <Input
            id="saved-query-name"
            ref={input}
            value={name}
            placeholder="e.g. Active apparel"
            onChange={(e) => setName(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter') {
                e.preventDefault();
                save();
              } else if (e.key === 'Escape') {
                setSaveOpen(false);
              }
            }}
          />
          <Button size="sm" disabled={!name.trim() || !ready} onClick={save}>
            {hasEntryNamed(entries, name) ? 'Overwrite' : 'Save'}
          </Button>
        </PopoverContent>
      </Popover>
    </div>
  );
}
