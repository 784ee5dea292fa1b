import { Outlet, useLocation, useNavigate } from '@tanstack/react-router';
import { useEffect, type CSSProperties } from 'react';
import { accentPrimary } from '@/lib/theme';
import { useLookSettings } from '@/state/lookSettings';
import { useActiveStore, useStores } from '@/state/stores';
import { PanelLeft } from 'lucide-react';
import { SidebarProvider, useSidebar } from '@/components/ui/sidebar';
import { Button } from '@/components/ui/button';
import { TooltipProvider } from '@/components/ui/tooltip';
import { AppSidebar } from './AppSidebar';
import { ManageStoresDialog } from './ManageStoresDialog';
import { StatusBar } from './StatusBar';

/** Below 768 px the sidebar is a sliding panel: this bar keeps it one visible click away. */
function NarrowNavBar({ name }: { name: string }) {
  const { isMobile, toggleSidebar } = useSidebar();
  if (!isMobile) return null;
  return (
    <div className="flex h-10 shrink-0 items-center gap-2 border-b px-2" data-testid="narrow-nav">
      <Button
        variant="ghost"
        size="icon-sm"
        aria-label="Open navigation"
        title="Open navigation"
        onClick={toggleSidebar}
      >
        <PanelLeft />
      </Button>
      <span className="truncate font-medium" title={name}>
        {name}
      </span>
    </div>
  );
}

/** The frame around every working screen. */
export function AppLayout() {
  const { dark, accent, density, toggleTheme } = useLookSettings();
  const currentStore = useActiveStore();
  const {
    stores,
    switcherOpen,
    setSwitcherOpen,
    switchStore,
    setDialogOpen,
    disconnectStore,
    dialogOpen,
    removeStore,
    reauthStore,
  } = useStores();
  const navigate = useNavigate();
  const pathname = useLocation({ select: (l) => l.pathname });
  const activeId = pathname.replace(/^\//, '') || 'dashboard';

  // Losing the current store anywhere in the working area leads to the
  // connect screen.
  useEffect(() => {
    if (!currentStore) void navigate({ to: '/auth' });
  }, [currentStore, navigate]);

  if (!currentStore) return null;

  const primary = accentPrimary(accent, dark);
  const style = {
    '--primary': primary,
    '--ring': primary,
    ...(density === 'comfortable' ? { fontSize: '0.875rem', lineHeight: '1.25rem' } : {}),
  } as CSSProperties;

  return (
    <TooltipProvider delayDuration={0}>
      <div data-testid="app-layout" data-density={density} className="flex h-full flex-col" style={style}>
        <div className="h-px shrink-0 bg-border" />
        <SidebarProvider defaultOpen className="min-h-0 flex-1">
          <AppSidebar
            activeId={activeId}
            dark={dark}
            currentStore={currentStore}
            stores={stores}
            switcherOpen={switcherOpen}
            onToggleSwitcher={() => setSwitcherOpen(!switcherOpen)}
            onSwitchStore={switchStore}
            onManageStores={() => setDialogOpen(true)}
            onConnectStore={disconnectStore}
            onToggleTheme={toggleTheme}
            onChangeTab={(id) => void navigate({ to: `/${id}` })}
            style={{ '--primary': primary, '--ring': primary } as CSSProperties}
          />
          <div className="flex min-w-0 flex-1 flex-col">
            <NarrowNavBar name={currentStore.name} />
            <main className="min-h-0 flex-1 overflow-auto">
              <Outlet />
            </main>
            <StatusBar currentStore={currentStore} />
          </div>
        </SidebarProvider>
        {dialogOpen && (
          <ManageStoresDialog
            stores={stores}
            currentStore={currentStore}
            onClose={() => setDialogOpen(false)}
            onSwitchStore={switchStore}
            onRemoveStore={(id) => void removeStore(id)}
            onConnectStore={disconnectStore}
            onReauthStore={(id) => {
              setDialogOpen(false);
              reauthStore(id);
              void navigate({ to: '/auth' });
            }}
          />
        )}
      </div>
    </TooltipProvider>
  );
}
