import { Check, ChevronsUpDown, Plus, Settings2 } from 'lucide-react';
import type { StoreRecord } from '@/lib/storeRecord';
import { cn } from '@/lib/utils';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from '@/components/ui/dropdown-menu';
import { SidebarMenu, SidebarMenuButton, SidebarMenuItem, useSidebar } from '@/components/ui/sidebar';
import { StoreAvatar } from './StoreAvatar';

export interface StoreSwitcherProps {
  currentStore: StoreRecord;
  stores: StoreRecord[];
  open: boolean;
  onToggle: () => void;
  onSwitchStore: (id: string) => void;
  onManageStores: () => void;
  onConnectStore: () => void;
}

export function StoreSwitcher({
  currentStore,
  stores,
  open,
  onToggle,
  onSwitchStore,
  onManageStores,
  onConnectStore,
}: StoreSwitcherProps) {
  const { state } = useSidebar();
  const collapsed = state === 'collapsed';
  return (
    <SidebarMenu>
      <SidebarMenuItem>
        <DropdownMenu
          open={open}
          onOpenChange={(next) => {
            if (next !== open) onToggle();
          }}
        >
          <DropdownMenuTrigger asChild>
            {/* The name is cut short to fit the sidebar (and hidden when it is folded to icons):
                the button carries it whole as hover text, and a screen reader reads it whole. */}
            <SidebarMenuButton
              size="lg"
              data-testid="store-switcher"
              title={currentStore.name}
              className="data-[state=open]:bg-sidebar-accent"
            >
              <StoreAvatar store={currentStore} size={26} />
              {collapsed && <span className="sr-only">{currentStore.name}</span>}
              {!collapsed && (
                <div className="grid min-w-0 flex-1 text-left leading-tight">
                  <span className="truncate font-medium">{currentStore.name}</span>
                  <span
                    className="truncate text-xs text-muted-foreground"
                    title={currentStore.primaryDomain || currentStore.domain}
                  >
                    {currentStore.primaryDomain || currentStore.domain}
                  </span>
                </div>
              )}
              {!collapsed && <ChevronsUpDown className="ml-auto size-4 opacity-60" />}
            </SidebarMenuButton>
          </DropdownMenuTrigger>
          <DropdownMenuContent className="min-w-[220px]">
            <DropdownMenuLabel>Your stores</DropdownMenuLabel>
            <div className="max-h-[180px] overflow-y-auto">
              {stores.map((s) => {
                const current = s.id === currentStore.id;
                return (
                  <DropdownMenuItem
                    key={s.id}
                    className={cn(current && 'bg-accent/60')}
                    onSelect={() => {
                      if (!current) onSwitchStore(s.id);
                    }}
                  >
                    <StoreAvatar store={s} size={28} />
                    <div className="grid min-w-0 flex-1 leading-tight">
                      <span className="truncate font-medium" title={s.name}>
                        {s.name}
                      </span>
                      <span className="truncate text-xs text-muted-foreground">
                        {s.plan} · {s.products} products
                      </span>
                    </div>
                    {current && <Check className="ml-auto size-4" />}
                  </DropdownMenuItem>
                );
              })}
            </div>
            <DropdownMenuSeparator />
            <DropdownMenuItem onSelect={onManageStores}>
              <Settings2 />
              Manage stores…
            </DropdownMenuItem>
            <DropdownMenuItem onSelect={onConnectStore}>
              <Plus />
              Connect a store
            </DropdownMenuItem>
          </DropdownMenuContent>
        </DropdownMenu>
      </SidebarMenuItem>
    </SidebarMenu>
  );
}
