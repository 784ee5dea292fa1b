import { AlertCircleIcon, Loader2 } from 'lucide-react';

/** The metafield definitions' read: a spinner while it runs, its failure's text when it failed. */
export function DefinitionsStatus({ loading, error }: { loading: boolean; error: string | null }) {
  if (loading) {
    return (
      <div className="flex items-center gap-2 text-xs text-muted-foreground">
        <Loader2 className="size-3.5 animate-spin" />
        Loading metafields…
      </div>
    );
  }
  if (error === null) return null;
  return (
    <div className="flex items-center gap-2 text-xs text-destructive" title={error} data-testid="metafields-error">
      <AlertCircleIcon className="size-3.5 shrink-0" />
      <span>
        Failed to load metafields: <span className="font-mono">{Array.from(error).slice(0, 120).join('')}</span>
      </span>
    </div>
  );
}
