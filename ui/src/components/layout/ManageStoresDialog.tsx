import { Plus } from 'lucide-react';
import { useState } from 'react';
import { counted } from '@/lib/format';
import type { StoreRecord } from '@/lib/storeRecord';
import { Button } from '@/components/ui/button';
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from '@/components/ui/dialog';
import { ManagedStoreRow } from './ManagedStoreRow';
import { RemoveStoreDialog } from './RemoveStoreDialog';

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
              {stores.map((s) => (
                <ManagedStoreRow
                  key={s.id}
                  store={s}
                  active={s.id === currentStore?.id}
                  onSwitch={() => {
                    onSwitchStore(s.id);
                    onClose();
                  }}
                  onReauth={() => {
                    onClose();
                    onReauthStore(s.id);
                  }}
                  onRemove={() => setRemoving(s)}
                />
              ))}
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
