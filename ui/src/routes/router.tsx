import {
  createRootRouteWithContext,
  createRoute,
  createRouter,
  Navigate,
  redirect,
  useNavigate,
} from '@tanstack/react-router';
import type { StoreRecord } from '@/lib/storeRecord';
import { AppLayout } from '@/components/layout/AppLayout';
import { RootShell } from '@/components/layout/RootShell';
import { useLookSettings } from '@/state/lookSettings';
import { useActiveStore } from '@/state/stores';
import { AuthScreen } from './auth/AuthScreen';
import { CollectionsPage } from './collections/CollectionsPage';
import { DashboardPage } from './dashboard/DashboardPage';
import { ExportPage } from './export/ExportPage';
import { HistoryPage } from './history/HistoryPage';
import { ImportPage } from './import/ImportPage';
import { SettingsPage } from './settings/SettingsPage';
import { TranslationsPage } from './translations/TranslationsPage';

export interface RouterContext {
  currentStore: StoreRecord | null;
  loading: boolean;
}

const RootRoute = createRootRouteWithContext<RouterContext>()({ component: RootShell });

// Guards wait for start-up: while loading, the stored current store is not
// known yet, and redirecting then would lose the route of a reload.
export const AuthRoute = createRoute({
  getParentRoute: () => RootRoute,
  path: '/auth',
  beforeLoad: ({ context }) => {
    if (!context.loading && context.currentStore) throw redirect({ to: '/dashboard' });
  },
  component: AuthScreen,
});

function IndexScreen() {
  const currentStore = useActiveStore();
  return <Navigate to={currentStore ? '/dashboard' : '/auth'} replace />;
}

export const IndexRoute = createRoute({ getParentRoute: () => RootRoute, path: '/', component: IndexScreen });
// The window opens the configured entry page itself; it leads where "/" does.
export const EntryPageRoute = createRoute({
  getParentRoute: () => RootRoute,
  path: '/index.html',
  component: IndexScreen,
});

export const LayoutRoute = createRoute({
  getParentRoute: () => RootRoute,
  id: '_layout',
  beforeLoad: ({ context }) => {
    if (!context.loading && !context.currentStore) throw redirect({ to: '/auth' });
  },
  component: AppLayout,
});

function Dashboard() {
  const currentStore = useActiveStore();
  const navigate = useNavigate();
  return <DashboardPage currentStore={currentStore} onTabChange={(id) => void navigate({ to: `/${id}` })} />;
}

function withStore(Screen: (p: { currentStore: StoreRecord | null }) => React.ReactNode) {
  return function Routed() {
    const currentStore = useActiveStore();
    return <Screen currentStore={currentStore} />;
  };
}

function Settings() {
  const { accent, density, updateAccent, updateDensity } = useLookSettings();
  return (
    <SettingsPage accent={accent} onAccentChange={updateAccent} density={density} onDensityChange={updateDensity} />
  );
}

export const LayoutDashboardRoute = createRoute({
  getParentRoute: () => LayoutRoute,
  path: '/dashboard',
  component: Dashboard,
});
export const LayoutExportRoute = createRoute({
  getParentRoute: () => LayoutRoute,
  path: '/export',
  component: withStore(ExportPage),
});
export const LayoutImportRoute = createRoute({
  getParentRoute: () => LayoutRoute,
  path: '/import',
  component: withStore(ImportPage),
});
export const LayoutCollectionsRoute = createRoute({
  getParentRoute: () => LayoutRoute,
  path: '/collections',
  component: withStore(CollectionsPage),
});
export const LayoutTranslationsRoute = createRoute({
  getParentRoute: () => LayoutRoute,
  path: '/translations',
  component: withStore(TranslationsPage),
});
export const LayoutHistoryRoute = createRoute({
  getParentRoute: () => LayoutRoute,
  path: '/history',
  component: withStore(HistoryPage),
});
export const LayoutSettingsRoute = createRoute({
  getParentRoute: () => LayoutRoute,
  path: '/settings',
  component: Settings,
});

export const routeTree = RootRoute.addChildren([
  AuthRoute,
  IndexRoute,
  EntryPageRoute,
  LayoutRoute.addChildren([
    LayoutDashboardRoute,
    LayoutExportRoute,
    LayoutImportRoute,
    LayoutCollectionsRoute,
    LayoutTranslationsRoute,
    LayoutHistoryRoute,
    LayoutSettingsRoute,
  ]),
]);

export const router = createRouter({
  routeTree,
  context: { currentStore: null, loading: true },
  defaultPreload: false,
});

declare module '@tanstack/react-router' {
  interface Register {
    router: typeof router;
  }
}
