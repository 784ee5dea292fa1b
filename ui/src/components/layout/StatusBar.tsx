// The bar under the working area: the open store's figures and token scopes, and whether its last
// refresh reached it, with the button that refreshes it now.
import { useMutation } from '@tanstack/react-query';
import { RefreshCw } from 'lucide-react';
import { Fragment, useEffect, useState } from 'react';
import { formatLastSynced } from '@/lib/format';
import type { StoreRecord } from '@/lib/storeRecord';
import { useStoreStatus } from '@/state/storeStatus';
import { ScopesButton } from './ScopesButton';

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

/** The thin rule between two of the bar's items; inside a line of text it keeps the items' gap as margins. */
function Separator({ inline = false }: { inline?: boolean }) {
  return inline ? (
    <span className="mx-2 inline-block h-3 w-px bg-border align-middle" />
  ) : (
    <span className="h-3 w-px shrink-0 bg-border" />
  );
}

export function StatusBar({ currentStore }: { currentStore: StoreRecord }) {
  const { lastSyncedTime, refreshFailure, refreshCurrentStore } = useStoreStatus();
  // The refresh asked for here; the polled ones do not spin the icon.
  const refreshing = useMutation({ mutationFn: refreshCurrentStore });
  const syncing = refreshing.isPending;
  // After a failed refresh the time shown is that of the failure: the bar
  // never claims a connection the last attempt did not have.
  const lastSynced = useLastSyncedText(refreshFailure ? refreshFailure.time : lastSyncedTime);

  const onRefresh = () => {
    if (!syncing) refreshing.mutate();
  };

  const facts = [
    `${currentStore.products} products`,
    `${currentStore.variants || '—'} variants`,
    currentStore.currency,
    `Plan: ${currentStore.plan}`,
  ];
  if (currentStore.ownerName) facts.push(`Owner: ${currentStore.ownerName}`);

  return (
    <div
      data-testid="status-bar"
      className="flex h-7 shrink-0 items-center justify-between gap-3 border-t bg-sidebar px-3 text-[11px] text-muted-foreground"
    >
      {/* Long figures or a long plan name are cut short here, named in full on hover; the scopes
          button after them stays whole, so it can always be reached. */}
      <div className="flex min-w-0 items-center gap-2 whitespace-nowrap">
        <span className="min-w-0 truncate" title={facts.join(' · ')} data-testid="store-facts">
          {facts.map((fact, i) => (
            <Fragment key={i}>
              {i > 0 && <Separator inline />}
              <span>{fact}</span>
            </Fragment>
          ))}
        </span>
        <Separator />
        <ScopesButton store={currentStore} />
      </div>
      <div className="flex shrink-0 items-center gap-3 whitespace-nowrap">
        <span>Admin API 2026-04</span>
        <button
          type="button"
          title="Refresh store data"
          disabled={syncing}
          onClick={onRefresh}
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
