// The dry run's part of the export screen: waiting, idle, failed, or the sample with its table.
import { AlertCircleIcon, DatabaseIcon, GaugeIcon, Loader2, PlayIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import { Alert, AlertDescription } from '@/components/ui/alert';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import type { ProductPreview } from '@/lib/models';
import { estimateMb } from './exportRules';

/** What the last dry run answered: the sample's products, or the failure's text. */
export type Answer = { products: ProductPreview[] } | { error: string };

export function PreviewArea({
  pending,
  answer,
  hasRule,
  productCount,
  onRerun,
  children,
}: {
  pending: boolean;
  answer: Answer | null;
  hasRule: boolean;
  productCount: string;
  onRerun: () => void;
  children: ReactNode;
}) {
  if (pending) {
    return (
      <Card data-testid="preview-pending">
        <CardContent className="flex items-center justify-center gap-2 py-8 text-muted-foreground">
          <Loader2 className="size-4 animate-spin" />
          Fetching preview from Shopify…
        </CardContent>
      </Card>
    );
  }
  if (!answer) {
    return (
      <div
        data-testid="preview-idle"
        className="flex flex-col items-center gap-2 rounded-xl border border-dashed px-4 py-10 text-center text-muted-foreground"
      >
        <GaugeIcon className="size-6" />
        {hasRule ? 'Run a dry run to preview matching products.' : 'Add at least one filter rule, then dry-run.'}
      </div>
    );
  }
  if ('error' in answer) {
    return (
      <Alert variant="destructive" data-testid="preview-error">
        <AlertCircleIcon />
        <AlertDescription className="break-words whitespace-pre-wrap">{answer.error}</AlertDescription>
      </Alert>
    );
  }
  return (
    <Card data-testid="preview">
      <CardHeader className="flex flex-wrap items-start justify-between gap-2">
        <div className="min-w-0">
          <CardTitle className="flex items-center gap-2">
            <DatabaseIcon className="size-4" />
            Showing {answer.products.length} of preview rows
          </CardTitle>
          <CardDescription>
            Catalog total: {productCount} products · est. CSV ≈ {estimateMb(productCount)} MB
          </CardDescription>
        </div>
        <Button variant="outline" size="sm" onClick={onRerun}>
          <PlayIcon />
          Re-run
        </Button>
      </CardHeader>
      <CardContent>
        {answer.products.length === 0 ? (
          <p className="py-6 text-center text-muted-foreground">No products match this query.</p>
        ) : (
          <div className="overflow-x-auto">{children}</div>
        )}
      </CardContent>
    </Card>
  );
}
