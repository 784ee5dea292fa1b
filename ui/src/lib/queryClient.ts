import { notifyManager, QueryClient } from '@tanstack/react-query';

/** Cached command reads: fresh for five minutes, one retry, no re-read when the window regains focus. */
export function createQueryClient(): QueryClient {
  // Answers reach the screens in the turn they arrive rather than behind the
  // page's other timers: the polled job list is then drawn together with what
  // the watcher did with it, also while timers are held back.
  notifyManager.setScheduler(queueMicrotask);
  return new QueryClient({
    defaultOptions: {
      queries: { staleTime: 300_000, retry: 1, refetchOnWindowFocus: false },
    },
  });
}
