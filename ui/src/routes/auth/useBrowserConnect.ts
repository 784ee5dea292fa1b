// The browser connect: the wait for the store's sign-in through the connection bridge, whose
// answer connects the store, and the way to end that wait.
import { useMutation } from '@tanstack/react-query';
import { useRef } from 'react';
import { cancelConnect, connectShopify } from '@/lib/commands';
import { errorText } from '@/lib/errors';

export function useBrowserConnect(
  onConnect: (domain: string, token: string) => void,
  onFailure: (text: string) => void,
) {
  const cancelled = useRef(false);
  const connecting = useMutation({
    mutationFn: (domain: string) => connectShopify(domain),
    onSuccess: (creds) => onConnect(creds.shop, creds.accessToken),
    onError: (err) => {
      const text = errorText(err);
      console.error('[AuthScreen] OAuth bridge failed:', text);
      // The user ended the wait: that is no failure to show.
      if (!cancelled.current) onFailure(text);
    },
  });
  return {
    waiting: connecting.isPending,
    start: (domain: string) => {
      cancelled.current = false;
      connecting.mutate(domain);
    },
    cancel: () => {
      cancelled.current = true;
      cancelConnect().catch((err: unknown) => console.error('[AuthScreen] cancel failed:', errorText(err)));
    },
  };
}
