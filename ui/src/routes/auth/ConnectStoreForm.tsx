// The connect form: a browser connect through the connection bridge by
// default, or a pasted Admin API access token behind the advanced toggle.
// With a prefilled address it gives an existing store a new token.
import { AlertCircle, ChevronLeft, Link2, Loader2 } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { normalizeShopDomain } from '@/lib/domain';
import { Alert, AlertDescription, AlertTitle } from '@/components/ui/alert';
import { Button } from '@/components/ui/button';
import { Card, CardContent } from '@/components/ui/card';
import { Input } from '@/components/ui/input';
import { BrandTile } from './BrandTile';
import { StoreDomainField } from './StoreDomainField';
import { useBrowserConnect } from './useBrowserConnect';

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
  const browser = useBrowserConnect(onConnect, setLocalError);
  const busy = browser.waiting;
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
    browser.start(domain);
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
            <StoreDomainField
              shop={shop}
              onShop={setShop}
              disabled={busy}
              advanced={advanced}
              onAdvanced={setAdvanced}
            />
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
              <Button type="button" variant="outline" className="w-full" onClick={browser.cancel}>
                Cancel
              </Button>
            )}
          </form>
        </CardContent>
      </Card>
    </div>
  );
}
