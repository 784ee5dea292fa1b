// The verification's rhythm around its one real check, `verify_store`: two steps before it, one
// after, and the hand-over of the store's details (which adds the store) at the end. One mutation
// per screen; it stops at its next step once the screen is gone, and a failure is reported only
// while the screen is there.
import { useMutation } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { verifyStore } from '@/lib/commands';
import { errorText } from '@/lib/errors';
import type { StoreDetails } from '@/lib/models';

const wait = (ms: number) => new Promise<void>((resolve) => window.setTimeout(resolve, ms));

export function useVerifySteps(
  domain: string,
  token: string,
  onSuccess: (details: StoreDetails) => Promise<void>,
  onFailure: (error: string) => void,
): number {
  const [step, setStep] = useState(0);
  const { mutate } = useMutation({
    mutationFn: async (shown: () => boolean) => {
      setStep(1);
      await wait(600);
      if (!shown()) return;
      setStep(2);
      await wait(600);
      if (!shown()) return;
      setStep(3);
      const details = await verifyStore({ domain, token });
      if (!shown()) return;
      await wait(400);
      if (!shown()) return;
      setStep(4);
      await wait(500);
      if (!shown()) return;
      await onSuccess(details);
    },
  });

  useEffect(() => {
    // Ends with the screen: nothing is reported once it is gone, though the check already sent is
    // not called back.
    let shown = true;
    mutate(() => shown, {
      onError: (e) => {
        if (!shown) return;
        console.error('Verification failed:', errorText(e));
        onFailure(errorText(e));
      },
    });
    return () => {
      shown = false;
    };
  }, [domain, token, onSuccess, onFailure, mutate]);
  return step;
}
