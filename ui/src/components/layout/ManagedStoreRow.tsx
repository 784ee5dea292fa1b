// One store in the manage-stores dialog: its name, plan, domain and product count, the switch to
// it, and its menu (reauthenticate, remove).
import { MoreHorizontal, RefreshCw, Trash2 } from 'lucide-react';
import type { StoreRecord } from '@/lib/storeRecord';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
} from '@/components/ui/dropdown-menu';
import { StoreAvatar } from './StoreAvatar';

export interface ManagedStoreRowProps {
  store: StoreRecord;
  /** The open store: it has nothing to switch to. */
  active: boolean;
  onSwitch: () => void;
  onReauth: () => void;
  onRemove: () => void;
}

export function ManagedStoreRow({ store: s, active, onSwitch, onReauth, onRemove }: ManagedStoreRowProps) {
  return (
    <li data-store-id={s.id} className="flex items-center gap-3 rounded-lg border p-2.5">
      <StoreAvatar store={s} size={36} />
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-1.5">
          <span className="truncate font-medium" title={s.name}>
            {s.name}
          </span>
          <Badge variant="outline">{s.plan}</Badge>
          {active && <Badge variant="secondary">Active</Badge>}
        </div>
        <div className="truncate font-mono text-xs text-muted-foreground" title={s.primaryDomain || s.domain}>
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
        <Button size="sm" variant="outline" onClick={onSwitch}>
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
          <DropdownMenuItem onSelect={onReauth}>
            <RefreshCw />
            Reauthenticate
          </DropdownMenuItem>
          <DropdownMenuItem variant="destructive" onSelect={onRemove}>
            <Trash2 />
            Remove
          </DropdownMenuItem>
        </DropdownMenuContent>
      </DropdownMenu>
    </li>
  );
}
