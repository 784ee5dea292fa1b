import { MoreHorizontal, Plus, RefreshCw, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { counted } from '@/lib/format';
import type { StoreRecord } from '@/lib/storeRecord';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from '@/components/ui/dialog';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
} from '@/components/ui/dropdown-menu';
import { RemoveStoreDialog } from './RemoveStoreDialog';
import { StoreAvatar } from './StoreAvatar';

export interface ManageStoresDialogProps {
  stores: StoreRecord[];
  currentStore: StoreRecord | null;
  onClose: () => void;
  onSwitchStore: (id: string) => void;
  onRemoveStore: (id: string) => void;
  onConnectStore: () => void;
  onReauthStore: (id: string) => void;
}

export function ManageStoresDialog({
  stores,
  currentStore,
  onClose,
  onSwitchStore,
  onRemoveStore,
  onConnectStore,
  onReauthStore,
}: ManageStoresDialogProps) {
  // Removal deletes the token, so it is asked about first, as on the store picker.
  const [removing, setRemoving] = useState<StoreRecord | null>(null);
  const confirmRemove = () => {
    const record = removing;
    setRemoving(null);
    if (record) onRemoveStore(record.id);
  };
  return (
    <>
      <Dialog
        open
        onOpenChange={(open) => {
          if (!open) onClose();
        }}
      >
        <DialogContent className="sm:max-w-[520px]" data-testid="manage-stores">
          <DialogHeader>
            <DialogTitle>Manage stores</DialogTitle>
            <DialogDescription>
              Connect, switch, and remove Shopify stores. Credentials live securely on this device.
            </DialogDescription>
          </DialogHeader>
          <div className="-mx-1 max-h-[300px] overflow-y-auto px-1">
            <ul className="flex flex-col gap-1.5">
              {stores.map((s) => {
                const active = s.id === currentStore?.id;
                return (
                  <li key={s.id} data-store-id={s.id} className="flex items-center gap-3 rounded-lg border p-2.5">
                    <StoreAvatar store={s} size={36} />
                    <div className="min-w-0 flex-1">
                      <div className="flex items-center gap-1.5">
                        <span className="truncate font-medium">{s.name}</span>
                        <Badge variant="outline">{s.plan}</Badge>
                        {active && <Badge variant="secondary">Active</Badge>}
                      </div>
                      <div className="truncate font-mono text-xs text-muted-foreground">
                        {s.primaryDomain || s.domain}
                      </div>
                    </div>
                    <div className="text-right leading-tight">
                      <div className="font-medium tabular-nums">{s.products}</div>
                      <div className="text-xs text-muted-foreground">products</div>
                    </div>
                    {active ? (
                      <Button size="sm" variant="outline" disabled>
                        Active
                      </Button>
                    ) : (
                      <Button
                        size="sm"
                        variant="outline"
                        onClick={() => {
                          onSwitchStore(s.id);
                          onClose();
                        }}
                      >
                        Switch
                      </Button>
                    )}
                    <DropdownMenu>
                      <DropdownMenuTrigger asChild>
                        <Button size="icon-sm" variant="ghost" aria-label="More actions" title="More actions">
                          <MoreHorizontal />
                        </Button>
                      </DropdownMenuTrigger>
                      <DropdownMenuContent align="end">
                        <DropdownMenuItem
                          onSelect={() => {
                            onClose();
                            onReauthStore(s.id);
                          }}
                        >
                          <RefreshCw />
                          Reauthenticate
                        </DropdownMenuItem>
                        <DropdownMenuItem variant="destructive" onSelect={() => setRemoving(s)}>
                          <Trash2 />
                          Remove
                        </DropdownMenuItem>
                      </DropdownMenuContent>
                    </DropdownMenu>
                  </li>
                );
              })}
            </ul>
          </div>
          <DialogFooter className="items-center sm:justify-between">
            <span className="text-xs text-muted-foreground">{counted(stores.length, 'store')} connected</span>
            <div className="flex gap-2">
              <Button variant="outline" onClick={onClose}>
                Close
              </Button>
              <Button
                onClick={() => {
                  onConnectStore();
                  onClose();
                }}
              >
                <Plus />
                Connect a store
              </Button>
            </div>
          </DialogFooter>
        </DialogContent>
      </Dialog>
      <RemoveStoreDialog store={removing} onCancel={() => setRemoving(null)} onConfirm={confirmRemove} />
    </>
  );
}
