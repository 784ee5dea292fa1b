// The short progress view while a domain and token are checked. The rows
// follow a fixed rhythm around the one real check, `verify_store`, so the
// view never flashes by.
import { Check, Circle, Loader2 } from 'lucide-react';
import { STORE_DOMAIN_SUFFIX } from '@/lib/domain';
import type { StoreDetails } from '@/lib/models';
import { cn } from '@/lib/utils';
import { Card, CardContent } from '@/components/ui/card';
import { useVerifySteps } from './useVerifySteps';

export const VERIFY_STEPS = [
  'Reached Admin API',
  'Validated access scopes',
  'Loading store profile…',
  'Counting catalog',
];

export interface VerifyScreenProps {
  domain: string;
  token: string;
  onSuccess: (details: StoreDetails) => Promise<void>;
  onFailure: (error: string) => void;
}

function VerifyStepRow({ label, n, step }: { label: string; n: number; step: number }) {
  const state = step > n ? 'done' : step === n ? 'active' : 'pending';
  return (
    // A step still to come is greyed by the muted text colour: faded by opacity it read at 3.69:1.
    <li data-state={state} className={cn('flex items-center gap-2.5', state === 'pending' && 'text-muted-foreground')}>
      {state === 'done' ? (
        <Check className="size-4 text-emerald-600 dark:text-emerald-400" />
      ) : state === 'active' ? (
        <Loader2 className="size-4 animate-spin text-muted-foreground" />
      ) : (
        <Circle className="size-4 text-muted-foreground" />
      )}
      <span className={cn(state !== 'pending' && 'font-medium')}>{label}</span>
    </li>
  );
}

export function VerifyScreen({ domain, token, onSuccess, onFailure }: VerifyScreenProps) {
  const step = useVerifySteps(domain, token, onSuccess, onFailure);

  return (
    <Card className="w-[360px] max-w-[calc(100vw-2rem)]" data-testid="verify-screen" data-step={step}>
      <CardContent className="flex flex-col items-center gap-4 py-2">
        <Loader2 className="size-[26px] animate-spin text-primary" />
        <div className="flex flex-col items-center gap-0.5 text-center">
          <h1 className="font-medium">Verifying credentials…</h1>
          <div className="text-muted-foreground">
            Authenticating with{' '}
            <span className="font-mono text-xs">{domain.includes('.') ? domain : domain + STORE_DOMAIN_SUFFIX}</span>
          </div>
        </div>
        <ul className="flex w-full flex-col gap-2 rounded-lg border bg-muted/30 p-3">
          {VERIFY_STEPS.map((label, i) => (
            <VerifyStepRow key={label} label={label} n={i + 1} step={step} />
          ))}
        </ul>
      </CardContent>
    </Card>
  );
}
