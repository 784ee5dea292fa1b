import type { LucideIcon } from 'lucide-react';
import { cn } from '@/lib/utils';
import { Card, CardContent } from '@/components/ui/card';

export interface StatCardProps {
  title: string;
  icon: LucideIcon;
  value: string;
  caption: string;
  highlighted?: boolean;
}

export function StatCard({ title, icon: Icon, value, caption, highlighted = false }: StatCardProps) {
  // On the accent's tint the muted colour falls below 4.5:1; a faded text colour keeps the look.
  const quiet = highlighted ? 'text-foreground/70' : 'text-muted-foreground';
  return (
    <Card data-testid="stat-card" className={cn(highlighted && 'bg-primary/5 ring-primary/40')}>
      <CardContent className="flex flex-col gap-1">
        <div className={cn('flex items-center gap-1.5 text-xs', quiet)}>
          <Icon className="size-4" />
          <span>{title}</span>
        </div>
        {/* A long plan name or figure wraps rather than being cut short: nothing else shows it whole. */}
        <div className={cn('text-2xl font-bold break-words', highlighted && 'text-primary')}>{value}</div>
        <div className={cn('text-xs', quiet)}>{caption}</div>
      </CardContent>
    </Card>
  );
}
