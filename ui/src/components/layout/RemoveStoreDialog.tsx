// The question asked before a store is removed: its token leaves the keychain
// for good, so nothing is removed until the user says so.
import type { StoreRecord } from '@/lib/storeRecord';
import {
  AlertDialog,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from '@/components/ui/alert-dialog';
import { Button } from '@/components/ui/button';

const shownDomain = (s: StoreRecord) => s.primaryDomain || s.domain;

/** Open while `store` is set; Cancel and Escape call `onCancel`, Remove calls `onConfirm`. */
export function RemoveStoreDialog({
  store,
  onCancel,
  onConfirm,
}: {
  store: StoreRecord | null;
  onCancel: () => void;
  onConfirm: () => void;
}) {
  return (
    <AlertDialog
      open={store !== null}
      onOpenChange={(open) => {
        if (!open) onCancel();
      }}
    >
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>Remove this store?</AlertDialogTitle>
          <AlertDialogDescription>
            <strong className="text-foreground">{store?.name}</strong> ({store ? shownDomain(store) : ''}) will be
            disconnected from this device. Its Admin API token will be deleted from your OS keychain. You can reconnect
            it later with the same credentials.
          </AlertDialogDescription>
        </AlertDialogHeader>
        <AlertDialogFooter>
          <AlertDialogCancel>Cancel</AlertDialogCancel>
          <Button variant="destructive" onClick={onConfirm}>
            Remove
          </Button>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
