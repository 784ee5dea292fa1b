import { Outlet } from '@tanstack/react-router';
import { useEffect } from 'react';
import { useStore } from '@/state/StoreContext';
import { LoadingCard } from './LoadingCard';

/** Root of the route tree: the theme class and the start-up card. */
export function RootShell() {
  const { loading, dark } = useStore();
  useEffect(() => {
    document.documentElement.classList.toggle('dark', dark);
  }, [dark]);
  if (loading) return <LoadingCard dark={dark} />;
  return <Outlet />;
}
