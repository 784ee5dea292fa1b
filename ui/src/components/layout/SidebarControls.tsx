// The sidebar's own controls at its foot: light or dark (one switch while the panel is collapsed to
// icons), and the panel's collapse.
import { Moon, PanelLeft, Sun, type LucideIcon } from 'lucide-react';
import { cn } from '@/lib/utils';
import { SidebarMenuButton, useSidebar } from '@/components/ui/sidebar';

export function ThemeControl({ dark, onToggleTheme }: { dark: boolean; onToggleTheme: (dark: boolean) => void }) {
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

export function CollapseButton() {
  const { open, toggleSidebar } = useSidebar();
  return (
    <SidebarMenuButton tooltip={open ? 'Collapse sidebar' : 'Expand sidebar'} onClick={toggleSidebar}>
      <PanelLeft />
      <span>Collapse</span>
    </SidebarMenuButton>
  );
}
