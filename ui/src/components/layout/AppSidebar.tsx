import {
  ArrowDownToLine,
  ArrowUpFromLine,
  FolderTree,
  History,
  Languages,
  LayoutDashboard,
  Settings,
  type LucideIcon,
} from 'lucide-react';
import type { CSSProperties } from 'react';
import type { StoreRecord } from '@/lib/storeRecord';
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
import { CollapseButton, ThemeControl } from './SidebarControls';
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
        <nav aria-label="Screens">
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
        </nav>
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
