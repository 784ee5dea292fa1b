// The connect form: a browser connect through the connection bridge by
// default, or a pasted Admin API access token behind the advanced toggle.
// With a prefilled address it gives an existing store a new token.
import { useMutation } from '@tanstack/react-query';
import { AlertCircle, ChevronLeft, Link2, Loader2 } from 'lucide-react';
import { useRef, useState, type FormEvent } from 'react';
import { cancelConnect, connectShopify } from '@/lib/commands';
import { normalizeShopDomain, STORE_DOMAIN_SUFFIX } from '@/lib/domain';
import { errorText } from '@/lib/errors';
import { Alert, AlertDescription, AlertTitle } from '@/components/ui/alert';
import { Button } from '@/components/ui/button';
import { Card, CardContent } from '@/components/ui/card';
import { Input } from '@/components/ui/input';
import { Label } from '@/components/ui/label';
import { BrandTile } from './BrandTile';

/** The platform's access-token prefix, shown in the token field's placeholder. */
const TOKEN_PREFIX = 'shpat_';

export interface ConnectStoreFormProps {
  /** Back to the store list; absent when there is no store to go back to. */
  onBack?: () => void;
  onConnect: (domain: string, token: string) => void;
  error: string | null;
  prefill: string | null;
}

export function ConnectStoreForm({ onBack, onConnect, error, prefill }: ConnectStoreFormProps) {
  const [reauth] = useState(() => prefill !== null);
  const [shop, setShop] = useState(prefill ?? '');
  const [advanced, setAdvanced] = useState(reauth);
  const [token, setToken] = useState('');
  const [localError, setLocalError] = useState<string | null>(null);
  // The failure the form was opened with gives way to the next attempt.
  const [openedWithShown, setOpenedWithShown] = useState(true);
  const cancelled = useRef(false);
  // The wait for the browser's sign-in; its answer connects the store.
  const connecting = useMutation({
    mutationFn: (domain: string) => connectShopify(domain),
    onSuccess: (creds) => onConnect(creds.shop, creds.accessToken),
    onError: (err) => {
      const text = errorText(err);
      console.error('[AuthScreen] OAuth bridge failed:', text);
      // The user ended the wait: that is no failure to show.
      if (!cancelled.current) setLocalError(text);
    },
  });
  const busy = connecting.isPending;
  const shown = localError ?? (openedWithShown ? error : null);
  const withToken = advanced && token.trim() !== '';

  const submit = (e: FormEvent) => {
    e.preventDefault();
    setLocalError(null);
    setOpenedWithShown(false);
    if (shop.trim() === '') {
      setLocalError('Enter your store domain.');
      return;
    }
    const domain = normalizeShopDomain(shop);
    if (withToken) {
      // The verification screen is the first to try the token.
      onConnect(domain, token.trim());
      return;
    }
    cancelled.current = false;
    connecting.mutate(domain);
  };

  const cancel = () => {
    cancelled.current = true;
    cancelConnect().catch((err: unknown) => console.error('[AuthScreen] cancel failed:', errorText(err)));
  };

  return (
    <div className="flex flex-col items-center gap-4 py-6">
      <Card className="w-[420px] max-w-[calc(100vw-2rem)]" data-testid="connect-form">
        <CardContent>
          <form className="flex flex-col gap-4" onSubmit={submit}>
            {onBack && (
              <div className="-mt-1 -ml-1">
                <Button type="button" variant="ghost" size="sm" onClick={onBack}>
                  <ChevronLeft /> Your stores
                </Button>
              </div>
            )}
            <BrandTile />
            <div className="flex flex-col gap-1">
              <h1 className="text-base font-semibold">{reauth ? 'Reauthenticate store' : 'Connect your store'}</h1>
              <p className="text-muted-foreground">
                {reauth
                  ? 'Paste a new Admin API access token below — for example after granting additional scopes in Shopify admin. The existing store record will be replaced in place.'
                  : "We'll open your browser so Shopify can confirm the install. Tokens are stored in your OS keychain — never in plain text."}
              </p>
            </div>
            {shown && (
              <Alert variant="destructive" data-testid="connect-error">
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
                  autoComplete="off"
                  spellCheck={false}
                  placeholder="my-store-prefix"
                  value={shop}
                  disabled={busy}
                  onChange={(e) => setShop(e.target.value)}
                  className="pr-32"
                />
                <span className="pointer-events-none absolute top-1/2 right-2.5 -translate-y-1/2 text-xs text-muted-foreground">
                  {STORE_DOMAIN_SUFFIX}
                </span>
              </div>
              <button
                type="button"
                className="self-start text-xs text-muted-foreground underline-offset-2 hover:text-foreground hover:underline"
                aria-expanded={advanced}
                onClick={() => setAdvanced((a) => !a)}
              >
                {advanced ? 'Hide' : 'Advanced:'} paste Admin API token instead
              </button>
            </div>
            {advanced && (
              <Input
                aria-label="Admin API access token"
                name="token"
                type="password"
                className="font-mono"
                autoComplete="off"
                spellCheck={false}
                placeholder={TOKEN_PREFIX + 'x'.repeat(32)}
                value={token}
                disabled={busy}
                onChange={(e) => setToken(e.target.value)}
              />
            )}
            <Button type="submit" size="lg" className="w-full" disabled={busy}>
              {busy ? (
                <>
                  <Loader2 className="animate-spin" /> Waiting for browser…
                </>
              ) : (
                <>
                  <Link2 /> {withToken ? 'Connect with token' : 'Connect via Velmorada'}
                </>
              )}
            </Button>
            {busy && (
              <Button type="button" variant="outline" className="w-full" onClick={cancel}>
                Cancel
              </Button>
            )}
          </form>
        </CardContent>
      </Card>
    </div>
  );
}
