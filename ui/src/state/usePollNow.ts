import { useEffect, useRef } from 'react';

/**
 * Polls at once when `trigger` changes while the same store stays open (its
 * token, or whether any of its jobs runs). A store that opens needs nothing
 * here: its read starts by itself.
 */
export function usePollNow(storeId: string | undefined, trigger: string, poll: () => void): void {
  const seen = useRef({ storeId, trigger });
  useEffect(() => {
    const before = seen.current;
    seen.current = { storeId, trigger };
    if (storeId !== undefined && before.storeId === storeId && before.trigger !== trigger) poll();
  }, [storeId, trigger, poll]);
}
