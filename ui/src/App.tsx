import { QueryClientProvider } from '@tanstack/react-query';
import { RouterProvider } from '@tanstack/react-router';
import { useEffect, useRef } from 'react';
import { createQueryClient } from '@/lib/queryClient';
import { router } from '@/routes/router';
import { StoreProvider } from '@/state/StoreProvider';
import { useActiveStore, useStores } from '@/state/stores';

const queryClient = createQueryClient();

function RoutedApp() {
  const currentStore = useActiveStore();
  const { loading } = useStores();
  const wasLoading = useRef(loading);
  useEffect(() => {
    // The guards ran with a provisional context while start-up was reading
    // the stored stores; run them again with the final one.
    if (wasLoading.current && !loading) void router.invalidate();
    wasLoading.current = loading;
  }, [loading]);
  return <RouterProvider router={router} context={{ currentStore, loading }} />;
}

export function App() {
  return (
    <QueryClientProvider client={queryClient}>
      <StoreProvider>
        <RoutedApp />
      </StoreProvider>
    </QueryClientProvider>
  );
}
