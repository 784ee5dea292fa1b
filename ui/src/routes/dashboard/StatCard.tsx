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
  return (
    <Card
      data-testid="stat-card"
      className={cn(highlighted && 'bg-primary/5 ring-primary/40')}
    >
      <CardContent className="flex flex-col gap-1">
        <div className="flex items-center gap-1.5 text-xs text-muted-foreground">
          <Icon className="size-4" />
          <span>{title}</span>
        </div>
        <div className={cn('truncate text-2xl font-bold', highlighted && 'text-primary')}>{value}</div>
        <div className="text-xs text-muted-foreground">{caption}</div>
      </CardContent>
    </Card>
  );
}
