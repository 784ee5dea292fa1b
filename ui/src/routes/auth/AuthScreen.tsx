// "/auth": open a connected store, connect a new one, or give one a new
// token. The global connect step chooses the view; every view is a fresh
// instance when it is shown.
import { useNavigate } from '@tanstack/react-router';
import { ShieldCheck } from 'lucide-react';
import { useEffect } from 'react';
import { useConnectFlow } from '@/state/connectFlow';
import { useActiveStore, useStores } from '@/state/stores';
import { AuthBackdrop } from '@/components/layout/AuthBackdrop';
import { ConnectStoreForm } from './ConnectStoreForm';
import { StorePicker } from './StorePicker';
import { VerifyScreen } from './VerifyScreen';

export function AuthScreen() {
  const currentStore = useActiveStore();
  const { stores, switchStore, removeStore, handleAuthSuccess } = useStores();
  const { authStep, setAuthStep, connectingCredentials, authError, prefilledShop, connectStore, handleAuthFailure } =
    useConnectFlow();
  const navigate = useNavigate();

  useEffect(() => {
    if (currentStore) void navigate({ to: '/dashboard' });
  }, [currentStore, navigate]);

  if (authStep === 'select') {
    return (
      <AuthBackdrop>
        <StorePicker
          key="select"
          stores={stores}
          onChoose={switchStore}
          onAdd={() => setAuthStep('connect')}
          onRemove={removeStore}
        />
      </AuthBackdrop>
    );
  }
  if (authStep === 'connecting' && connectingCredentials) {
    return (
      <AuthBackdrop>
        <VerifyScreen
          key="connecting"
          domain={connectingCredentials.domain}
          token={connectingCredentials.token}
          onSuccess={handleAuthSuccess}
          onFailure={handleAuthFailure}
        />
      </AuthBackdrop>
    );
  }
  return (
    <AuthBackdrop>
      <ConnectStoreForm
        key="connect"
        error={authError}
        prefill={prefilledShop}
        onConnect={connectStore}
        onBack={stores.length > 0 ? () => setAuthStep('select') : undefined}
      />
      <div className="pointer-events-none fixed inset-x-0 bottom-4 flex items-center justify-center gap-1.5 text-xs text-muted-foreground">
        <ShieldCheck className="size-3.5" /> Read & write product scopes · credentials live in your OS keychain
      </div>
    </AuthBackdrop>
  );
}
