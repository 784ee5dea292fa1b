import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { RouterProvider } from '@tanstack/react-router';
import { useEffect, useRef } from 'react';
import { router } from '@/routes/router';
import { StoreProvider, useStore } from '@/state/StoreContext';

// Cached command reads: fresh for five minutes, one retry, no re-read when the
// window regains focus.
export const queryClient = new QueryClient({
  defaultOptions: {
    queries: { staleTime: 300_000, retry: 1, refetchOnWindowFocus: false },
  },
});

function RoutedApp() {
  const { currentStore, loading } = useStore();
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
