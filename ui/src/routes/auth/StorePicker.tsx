// "Open a store": the connected stores, each to open or remove, and the way
// to connect another.
import { ChevronRight, Plus, ShieldCheck, Trash2 } from 'lucide-react';
import { useEffect, useState } from 'react';
import type { StoreRecord } from '@/lib/storeRecord';
import { loadCurrentStoreId } from '@/lib/storeService';
import { StoreAvatar } from '@/components/layout/StoreAvatar';
import { RemoveStoreDialog } from '@/components/layout/RemoveStoreDialog';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent } from '@/components/ui/card';
import { BrandTile } from './BrandTile';

export interface StorePickerProps {
  stores: StoreRecord[];
  onChoose: (id: string) => void;
  onAdd: () => void;
  onRemove: (id: string) => Promise<void>;
}

const shownDomain = (s: StoreRecord) => s.primaryDomain || s.domain;

/**
 * The store opened last is the one the settings file still names as current
 * (a disconnect leaves it there); no record names it after a stale id was
 * cleared at start-up.
 */
function useLastOpenedId(): string | null {
  const [id, setId] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    void loadCurrentStoreId().then((v) => {
      if (live) setId(v);
    });
    return () => {
      live = false;
    };
  }, []);
  return id;
}

export function StorePicker({ stores, onChoose, onAdd, onRemove }: StorePickerProps) {
  const [removing, setRemoving] = useState<StoreRecord | null>(null);
  const lastOpened = useLastOpenedId();

  const confirmRemove = async () => {
    const record = removing;
    setRemoving(null);
    if (record) await onRemove(record.id);
  };

  return (
    <Card className="w-[422px] max-w-[calc(100vw-2rem)]" data-testid="store-picker">
      <CardContent className="flex flex-col gap-4">
        <BrandTile />
        <div className="flex flex-col gap-1">
          <h1 className="text-base font-semibold">Open a store</h1>
          <p className="text-muted-foreground">
            Pick a connected store, or add a new one. Credentials stay in your local secure store.
          </p>
        </div>
        {stores.length === 0 ? (
          <p className="text-muted-foreground">No stores connected yet.</p>
        ) : (
          <div className="flex flex-col gap-1.5">
            <div className="flex items-center justify-between text-xs text-muted-foreground">
              <span className="font-medium">Your stores</span>
              <span>{stores.length} connected</span>
            </div>
            <ul className="-mx-1 flex max-h-[240px] flex-col gap-0.5 overflow-y-auto px-1">
              {stores.map((s) => (
                <li
                  key={s.id}
                  data-store-id={s.id}
                  className="group flex items-center gap-1 rounded-lg pr-1 hover:bg-accent"
                >
                  <button
                    type="button"
                    className="flex min-w-0 flex-1 items-center gap-3 rounded-lg p-2 text-left outline-none focus-visible:ring-2 focus-visible:ring-ring/50"
                    onClick={() => onChoose(s.id)}
                  >
                    <StoreAvatar store={s} size={34} />
                    <span className="min-w-0 flex-1">
                      <span className="flex min-w-0 items-center gap-1.5">
                        <span className="truncate font-medium" title={s.name}>
                          {s.name}
                        </span>
                        <Badge variant="outline">{s.plan}</Badge>
                        {s.id === lastOpened && (
                          <Badge
                            variant="outline"
                            className="border-emerald-500/30 bg-emerald-500/10 text-emerald-700 dark:text-emerald-400"
                          >
                            Last opened
                          </Badge>
                        )}
                      </span>
                      <span className="block truncate text-xs text-muted-foreground" title={shownDomain(s)}>
                        {shownDomain(s)}
                      </span>
                    </span>
                  </button>
                  <Button
                    variant="ghost"
                    size="icon-xs"
                    title="Remove store"
                    aria-label="Remove store"
                    className="text-muted-foreground opacity-0 group-hover:opacity-100 focus-visible:opacity-100 hover:text-destructive"
                    onClick={() => setRemoving(s)}
                  >
                    <Trash2 />
                  </Button>
                  <ChevronRight className="size-4 shrink-0 opacity-60" />
                </li>
              ))}
            </ul>
          </div>
        )}
        <Button variant="outline" className="w-full border-dashed" onClick={onAdd}>
          <Plus /> Connect a new store
        </Button>
        <div className="flex items-center justify-center gap-1.5 text-xs text-muted-foreground">
          <ShieldCheck className="size-3.5" /> Credentials are encrypted on this device
        </div>
      </CardContent>
      <RemoveStoreDialog store={removing} onCancel={() => setRemoving(null)} onConfirm={() => void confirmRemove()} />
    </Card>
  );
}
