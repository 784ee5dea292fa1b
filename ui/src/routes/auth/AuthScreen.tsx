// A minimal connect screen: pick a stored store, or verify a domain and a
// pasted token and hand the result to the global state.
import { useNavigate } from '@tanstack/react-router';
import { AlertCircle, ChevronRight, Loader2, Plus, Store } from 'lucide-react';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { verifyStore } from '@/lib/commands';
import { normalizeShopDomain, STORE_DOMAIN_SUFFIX } from '@/lib/domain';
import { errorText } from '@/lib/errors';
import type { StoreDetails } from '@/lib/models';
import type { StoreRecord } from '@/lib/storeRecord';
import { useStore } from '@/state/StoreContext';
import { AuthBackdrop } from '@/components/layout/AuthBackdrop';
import { StoreAvatar } from '@/components/layout/StoreAvatar';
import { Alert, AlertDescription, AlertTitle } from '@/components/ui/alert';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent } from '@/components/ui/card';
import { Input } from '@/components/ui/input';
import { Label } from '@/components/ui/label';

function StorePicker({
  stores,
  onChoose,
  onAdd,
}: {
  stores: StoreRecord[];
  onChoose: (id: string) => void;
  onAdd: () => void;
}) {
  return (
    <Card className="w-[422px]" data-testid="store-picker">
      <CardContent className="flex flex-col gap-3">
        <h1 className="text-base font-semibold">Open a store</h1>
        {stores.length === 0 ? (
          <p className="text-muted-foreground">No stores connected yet.</p>
        ) : (
          <ul className="flex max-h-[240px] flex-col gap-1 overflow-y-auto">
            {stores.map((s) => (
              <li key={s.id}>
                <button
                  type="button"
                  className="flex w-full items-center gap-3 rounded-lg p-2 text-left hover:bg-accent"
                  onClick={() => onChoose(s.id)}
                >
                  <StoreAvatar store={s} size={34} />
                  <span className="min-w-0 flex-1">
                    <span className="flex items-center gap-1.5">
                      <span className="truncate font-medium">{s.name}</span>
                      <Badge variant="outline">{s.plan}</Badge>
                    </span>
                    <span className="block truncate text-xs text-muted-foreground">{s.primaryDomain || s.domain}</span>
                  </span>
                  <ChevronRight className="size-4 opacity-60" />
                </button>
              </li>
            ))}
          </ul>
        )}
        <Button variant="outline" className="w-full border-dashed" onClick={onAdd}>
          <Plus /> Connect a new store
        </Button>
      </CardContent>
    </Card>
  );
}

function ConnectStoreForm({
  error,
  prefill,
  onConnect,
  onBack,
}: {
  error: string | null;
  prefill: string | null;
  onConnect: (domain: string, token: string) => void;
  onBack: () => void;
}) {
  const [shop, setShop] = useState(prefill ?? '');
  const [token, setToken] = useState('');
  const [localError, setLocalError] = useState<string | null>(null);
  const shown = localError ?? error;

  const submit = (e: FormEvent) => {
    e.preventDefault();
    setLocalError(null);
    if (shop.trim() === '') {
      setLocalError('Enter your store domain.');
      return;
    }
    if (token.trim() === '') {
      setLocalError('Paste an Admin API access token.');
      return;
    }
    onConnect(normalizeShopDomain(shop), token.trim());
  };

  return (
    <Card className="w-[420px]" data-testid="connect-form">
      <CardContent>
        <form className="flex flex-col gap-3" onSubmit={submit}>
          <div>
            <Button type="button" variant="ghost" size="sm" onClick={onBack}>
              Your stores
            </Button>
          </div>
          <div className="flex size-12 items-center justify-center rounded-xl bg-gradient-to-br from-[#16a34a] to-[#0f7d3a] text-white">
            <Store className="size-6" />
          </div>
          <h1 className="text-base font-semibold">{prefill ? 'Reauthenticate store' : 'Connect your store'}</h1>
          {shown && (
            <Alert variant="destructive">
              <AlertCircle />
              <AlertTitle>Connection failed</AlertTitle>
              <AlertDescription>{shown}</AlertDescription>
            </Alert>
          )}
          <div className="flex flex-col gap-1.5">
            <Label htmlFor="shop">Store domain</Label>
            <div className="relative">
              <Input
                id="shop"
                name="shop"
                required
                placeholder="my-store-prefix"
                value={shop}
                onChange={(e) => setShop(e.target.value)}
                className="pr-32"
              />
              <span className="pointer-events-none absolute top-1/2 right-2.5 -translate-y-1/2 text-xs text-muted-foreground">
                {STORE_DOMAIN_SUFFIX}
              </span>
            </div>
          </div>
          <div className="flex flex-col gap-1.5">
            <Label htmlFor="token">Admin API access token</Label>
            <Input
              id="token"
              name="token"
              type="password"
              className="font-mono"
              autoComplete="off"
              placeholder={'shpat_' + 'x'.repeat(32)}
              value={token}
              onChange={(e) => setToken(e.target.value)}
            />
          </div>
          <Button type="submit" size="lg" className="w-full">
            Connect with token
          </Button>
        </form>
      </CardContent>
    </Card>
  );
}

function VerifyScreen({
  domain,
  token,
  onSuccess,
  onFailure,
}: {
  domain: string;
  token: string;
  onSuccess: (details: StoreDetails) => Promise<void>;
  onFailure: (error: string) => void;
}) {
  const shown = useRef(true);
  useEffect(() => {
    shown.current = true;
    void (async () => {
      try {
        const details = await verifyStore({ domain, token });
        if (!shown.current) return;
        await onSuccess(details);
      } catch (e) {
        if (!shown.current) return;
        console.error('Verification failed:', errorText(e));
        onFailure(errorText(e));
      }
    })();
    return () => {
      shown.current = false;
    };
  }, [domain, token, onSuccess, onFailure]);
  return (
    <Card className="w-[360px]" data-testid="verify-screen">
      <CardContent className="flex flex-col items-center gap-2 py-2 text-center">
        <Loader2 className="size-[26px] animate-spin" />
        <div className="font-medium">Verifying credentials…</div>
        <div className="text-muted-foreground">
          Authenticating with {domain.includes('.') ? domain : domain + STORE_DOMAIN_SUFFIX}
        </div>
      </CardContent>
    </Card>
  );
}

export function AuthScreen() {
  const {
    currentStore,
    stores,
    authStep,
    setAuthStep,
    connectingCredentials,
    authError,
    prefilledShop,
    switchStore,
    connectStore,
    handleAuthSuccess,
    handleAuthFailure,
  } = useStore();
  const navigate = useNavigate();

  useEffect(() => {
    if (currentStore) void navigate({ to: '/dashboard' });
  }, [currentStore, navigate]);

  let view;
  if (authStep === 'select') {
    view = <StorePicker stores={stores} onChoose={switchStore} onAdd={() => setAuthStep('connect')} />;
  } else if (authStep === 'connecting' && connectingCredentials) {
    view = (
      <VerifyScreen
        domain={connectingCredentials.domain}
        token={connectingCredentials.token}
        onSuccess={handleAuthSuccess}
        onFailure={handleAuthFailure}
      />
    );
  } else {
    view = (
      <ConnectStoreForm
        error={authError}
        prefill={prefilledShop}
        onConnect={connectStore}
        onBack={() => {
          if (stores.length > 0) setAuthStep('select');
        }}
      />
    );
  }
  return <AuthBackdrop>{view}</AuthBackdrop>;
}
