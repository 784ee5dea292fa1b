import { Card } from '@/components/ui/card';
import { localised } from '@/lib/import/text';
import { cn } from '@/lib/utils';

export interface CountCardSpec {
  title: string;
  count: number;
  caption: string;
  tone?: 'destructive' | 'primary';
}

export function CountCards({ cards, className }: { cards: CountCardSpec[]; className: string }) {
  return (
    <div className={cn('grid grid-cols-2 gap-2', className)} data-testid="import-count-cards">
      {cards.map((c) => (
        <Card key={c.title} size="sm" className="gap-0 px-3 py-2.5" data-testid={`count-${c.title}`}>
          <div className="text-xs text-muted-foreground">{c.title}</div>
          <div
            className={cn(
              'text-xl font-semibold tabular-nums',
              c.tone === 'destructive' && 'text-destructive',
              c.tone === 'primary' && 'text-primary',
            )}
          >
            {localised(c.count)}
          </div>
          <div className="font-mono text-[11px] break-words text-muted-foreground">{c.caption}</div>
        </Card>
      ))}
    </div>
  );
}
