import {
  ArrowDownToLine,
  ArrowUpFromLine,
  FolderTree,
  History,
  Languages,
  LayoutDashboard,
  Moon,
  PanelLeft,
  Settings,
  Sun,
  type LucideIcon,
} from 'lucide-react';
import type { CSSProperties } from 'react';
import type { StoreRecord } from '@/lib/storeRecord';
import { cn } from '@/lib/utils';
import {
  Sidebar,
  SidebarContent,
  SidebarFooter,
  SidebarHeader,
  SidebarMenu,
  SidebarMenuButton,
  SidebarMenuItem,
  SidebarSeparator,
  useSidebar,
} from '@/components/ui/sidebar';
import { StoreSwitcher } from './StoreSwitcher';

export const SIDEBAR_ENTRIES: ReadonlyArray<{ id: string; label: string; icon: LucideIcon }> = [
  { id: 'dashboard', label: 'Dashboard', icon: LayoutDashboard },
  { id: 'export', label: 'Export', icon: ArrowDownToLine },
  { id: 'import', label: 'Import', icon: ArrowUpFromLine },
  { id: 'collections', label: 'Collections', icon: FolderTree },
  { id: 'translations', label: 'Translations', icon: Languages },
  { id: 'history', label: 'History', icon: History },
];

export interface AppSidebarProps {
  activeId: string;
  dark: boolean;
  currentStore: StoreRecord | null;
  stores: StoreRecord[];
  switcherOpen: boolean;
  onToggleSwitcher: () => void;
  onSwitchStore: (id: string) => void;
  onManageStores: () => void;
  onConnectStore: () => void;
  onToggleTheme: (dark: boolean) => void;
  onChangeTab: (id: string) => void;
  /** Style of the panel: the layout's colour variables reach it also as a sliding panel. */
  style?: CSSProperties;
}

function ThemeControl({ dark, onToggleTheme }: { dark: boolean; onToggleTheme: (dark: boolean) => void }) {
  const { state } = useSidebar();
  if (state === 'collapsed') {
    return (
      <SidebarMenuButton title={dark ? 'Switch to light' : 'Switch to dark'} onClick={() => onToggleTheme(!dark)}>
        {dark ? <Sun /> : <Moon />}
      </SidebarMenuButton>
    );
  }
  const segment = (on: boolean, label: string, Icon: LucideIcon) => (
    <button
      type="button"
      aria-pressed={dark === on}
      data-active={dark === on}
      onClick={() => onToggleTheme(on)}
      className={cn(
        'flex h-7 flex-1 items-center justify-center gap-1.5 rounded-md text-xs text-muted-foreground transition-colors',
        'data-[active=true]:bg-background data-[active=true]:text-foreground data-[active=true]:shadow-sm',
      )}
    >
      <Icon className="size-3.5" /> {label}
    </button>
  );
  return (
    <div className="flex gap-1 rounded-lg bg-muted p-0.5" data-testid="theme-control">
      {segment(false, 'Light', Sun)}
      {segment(true, 'Dark', Moon)}
    </div>
  );
}

function CollapseButton() {
  const { open, toggleSidebar } = useSidebar();
  return (
    <SidebarMenuButton tooltip={open ? 'Collapse sidebar' : 'Expand sidebar'} onClick={toggleSidebar}>
      <PanelLeft />
      <span>Collapse</span>
    </SidebarMenuButton>
  );
}

export function AppSidebar(props: AppSidebarProps) {
  const { activeId, dark, currentStore, stores, switcherOpen } = props;
  const { isMobile, setOpenMobile } = useSidebar();
  // On a narrow window the panel slides over the screen: choosing a screen closes it.
  const onChangeTab = (id: string) => {
    if (isMobile) setOpenMobile(false);
    props.onChangeTab(id);
  };
  return (
    <Sidebar collapsible="icon" style={props.style}>
      <SidebarHeader>
        {currentStore && (
          <StoreSwitcher
            currentStore={currentStore}
            stores={stores}
            open={switcherOpen}
            onToggle={props.onToggleSwitcher}
            onSwitchStore={props.onSwitchStore}
            onManageStores={props.onManageStores}
            onConnectStore={props.onConnectStore}
          />
        )}
      </SidebarHeader>
      <SidebarContent>
        <SidebarMenu>
          {SIDEBAR_ENTRIES.map(({ id, label, icon: Icon }) => (
            <SidebarMenuItem key={id}>
              <SidebarMenuButton tooltip={label} isActive={activeId === id} onClick={() => onChangeTab(id)}>
                <Icon />
                <span>{label}</span>
              </SidebarMenuButton>
            </SidebarMenuItem>
          ))}
        </SidebarMenu>
      </SidebarContent>
      <SidebarFooter>
        <SidebarMenu>
          <SidebarMenuItem>
            <CollapseButton />
          </SidebarMenuItem>
          <SidebarMenuItem>
            <SidebarMenuButton
              tooltip="Settings"
              isActive={activeId === 'settings'}
              onClick={() => onChangeTab('settings')}
            >
              <Settings />
              <span>Settings</span>
            </SidebarMenuButton>
          </SidebarMenuItem>
        </SidebarMenu>
        <SidebarSeparator />
        <ThemeControl dark={dark} onToggleTheme={props.onToggleTheme} />
      </SidebarFooter>
    </Sidebar>
  );
}
