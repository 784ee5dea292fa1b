import type { LucideIcon } from 'lucide-react';
import { cn } from '@/lib/utils';
import { Button } from '@/components/ui/button';
import { Card, CardContent } from '@/components/ui/card';

export interface QuickActionCardProps {
  icon: LucideIcon;
  title: string;
  text: string;
  buttonText: string;
  tone: 'primary' | 'outline';
  onAction: () => void;
}

export function QuickActionCard({ icon: Icon, title, text, buttonText, tone, onAction }: QuickActionCardProps) {
  return (
    <Card>
      <CardContent className="flex h-full flex-col gap-3">
        <div
          className={cn(
            'flex size-10 items-center justify-center rounded-lg',
            tone === 'primary' ? 'bg-primary/10 text-primary' : 'bg-secondary text-secondary-foreground',
          )}
        >
          <Icon className="size-5" />
        </div>
        <div className="flex flex-1 flex-col gap-1">
          <h3 className="text-sm font-semibold">{title}</h3>
          <p className="text-xs text-muted-foreground">{text}</p>
        </div>
        <Button className="w-fit" variant={tone === 'primary' ? 'default' : 'outline'} onClick={onAction}>
          <Icon />
          {buttonText}
        </Button>
      </CardContent>
    </Card>
  );
}
