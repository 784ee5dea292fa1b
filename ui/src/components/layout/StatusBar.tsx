import { Loader2, RefreshCw } from 'lucide-react';
import { Fragment, useEffect, useState, type ReactNode } from 'react';
import { errorText } from '@/lib/errors';
import { formatLastSynced } from '@/lib/format';
import type { StoreRecord } from '@/lib/storeRecord';
import { cn } from '@/lib/utils';
import { useAccessScopes } from '@/hooks/useAccessScopes';
import { useStoreStatus } from '@/state/storeStatus';
import { Popover, PopoverContent, PopoverTrigger } from '@/components/ui/popover';

export function ScopeBadge({ scope }: { scope: string }) {
  const write = scope.startsWith('write_');
  return (
    <span
      data-slot="scope-badge"
      data-write={write}
      className={cn(
        'inline-flex h-5 items-center rounded-sm border px-1.5 font-mono text-[11px]',
        write
          ? 'border-amber-500/40 bg-amber-500/10 text-amber-800 dark:text-amber-400'
          : 'border-border bg-muted text-muted-foreground',
      )}
    >
      {scope}
    </span>
  );
}

function ScopesButton({ store }: { store: StoreRecord }) {
  const scopes = useAccessScopes(store);
  const count = scopes.isLoading ? '…' : scopes.data ? String(scopes.data.length) : '?';
  return (
    <Popover>
      <PopoverTrigger asChild>
        <button
          type="button"
          title="Click to view OAuth scopes for this token"
          className="rounded px-1 hover:bg-accent hover:text-accent-foreground"
        >
          Scopes: {count}
        </button>
      </PopoverTrigger>
      <PopoverContent side="top" aria-label="Token scopes" className="max-h-[60vh] w-[420px] overflow-y-auto">
        <div className="mb-2 flex items-center justify-between">
          <span className="font-medium">Token scopes</span>
          {scopes.data && <span className="text-xs text-muted-foreground">{scopes.data.length} total</span>}
        </div>
        {scopes.isLoading ? (
          <div className="flex items-center gap-2 text-muted-foreground">
            <Loader2 className="size-3.5 animate-spin" /> Loading scopes…
          </div>
        ) : scopes.isError ? (
          <div className="text-destructive">{errorText(scopes.error)}</div>
        ) : !scopes.data || scopes.data.length === 0 ? (
          <div className="text-muted-foreground">No scopes returned — token may be invalid.</div>
        ) : (
          <>
            <div className="flex flex-wrap gap-1">
              {scopes.data.map((s) => (
                <ScopeBadge key={s} scope={s} />
              ))}
            </div>
            <p className="mt-3 text-xs text-muted-foreground">
              Read-only scopes are neutral; write scopes are amber. To change scopes, regenerate the token in Shopify
              admin and reauthenticate this store.
            </p>
          </>
        )}
      </PopoverContent>
    </Popover>
  );
}

function useLastSyncedText(lastSyncedTime: number | null): string {
  const [text, setText] = useState(() => (lastSyncedTime === null ? 'just now' : formatLastSynced(lastSyncedTime)));
  useEffect(() => {
    if (lastSyncedTime === null) {
      setText('just now');
      return;
    }
    setText(formatLastSynced(lastSyncedTime));
    const timer = window.setInterval(() => setText(formatLastSynced(lastSyncedTime)), 10_000);
    return () => window.clearInterval(timer);
  }, [lastSyncedTime]);
  return text;
}

export function StatusBar({ currentStore }: { currentStore: StoreRecord }) {
  const { lastSyncedTime, refreshFailure, refreshCurrentStore } = useStoreStatus();
  const [syncing, setSyncing] = useState(false);
  // After a failed refresh the time shown is that of the failure: the bar
  // never claims a connection the last attempt did not have.
  const lastSynced = useLastSyncedText(refreshFailure ? refreshFailure.time : lastSyncedTime);

  const onRefresh = async () => {
    if (syncing) return;
    setSyncing(true);
    try {
      await refreshCurrentStore();
    } finally {
      setSyncing(false);
    }
  };

  const left: ReactNode[] = [
    <span key="p">{currentStore.products} products</span>,
    <span key="v">{currentStore.variants || '—'} variants</span>,
    <span key="c">{currentStore.currency}</span>,
    <span key="plan">Plan: {currentStore.plan}</span>,
  ];
  if (currentStore.ownerName) left.push(<span key="owner">Owner: {currentStore.ownerName}</span>);
  left.push(<ScopesButton key="scopes" store={currentStore} />);

  return (
    <div
      data-testid="status-bar"
      className="flex h-7 shrink-0 items-center justify-between gap-3 border-t bg-sidebar px-3 text-[11px] text-muted-foreground"
    >
      <div className="flex min-w-0 items-center gap-2 overflow-hidden whitespace-nowrap">
        {left.map((item, i) => (
          <Fragment key={i}>
            {i > 0 && <span className="h-3 w-px bg-border" />}
            {item}
          </Fragment>
        ))}
      </div>
      <div className="flex shrink-0 items-center gap-3 whitespace-nowrap">
        <span>Admin API 2026-04</span>
        <button
          type="button"
          title="Refresh store data"
          disabled={syncing}
          onClick={() => void onRefresh()}
          className="flex items-center gap-1.5 rounded px-1 hover:bg-accent hover:text-accent-foreground disabled:opacity-70"
        >
          {refreshFailure ? (
            <>
              <span className="size-1.5 rounded-full bg-destructive" />
              <span data-testid="refresh-state" className="text-destructive" title={refreshFailure.error}>
                Last refresh failed
              </span>
            </>
          ) : (
            <>
              <span className="size-1.5 animate-pulse rounded-full bg-green-500" />
              <span data-testid="refresh-state">Connected</span>
            </>
          )}
          <span>·</span>
          {syncing ? (
            <>
              <RefreshCw className="size-3 animate-spin" />
              <span>syncing…</span>
            </>
          ) : (
            <>
              <RefreshCw className="size-3" />
              <span data-testid="last-synced">{lastSynced}</span>
            </>
          )}
        </button>
      </div>
    </div>
  );
}
