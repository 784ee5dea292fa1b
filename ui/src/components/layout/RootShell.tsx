import { Outlet } from '@tanstack/react-router';
import { useEffect } from 'react';
import { useLookSettings } from '@/state/lookSettings';
import { useStores } from '@/state/stores';
import { LoadingCard } from './LoadingCard';

/** Root of the route tree: the theme class and the start-up card. */
export function RootShell() {
  const { loading } = useStores();
  const { dark } = useLookSettings();
  useEffect(() => {
    document.documentElement.classList.toggle('dark', dark);
  }, [dark]);
  if (loading) return <LoadingCard dark={dark} />;
  return <Outlet />;
}
