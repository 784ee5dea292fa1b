// The status bar's scope count, opening onto the token's scopes: read-only ones neutral, write
// ones marked.
import { Loader2 } from 'lucide-react';
import { errorText } from '@/lib/errors';
import type { StoreRecord } from '@/lib/storeRecord';
import { cn } from '@/lib/utils';
import { useAccessScopes } from '@/hooks/useAccessScopes';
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

export function ScopesButton({ store }: { store: StoreRecord }) {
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
