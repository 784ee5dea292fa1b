import { ACCENT_OPTIONS } from '@/lib/theme';
import { cn } from '@/lib/utils';
import type { Density } from '@/state/lookSettings';
import { Button } from '@/components/ui/button';
import { Card, CardContent } from '@/components/ui/card';
import { Separator } from '@/components/ui/separator';

export interface SettingsPageProps {
  accent: string;
  onAccentChange: (accent: string) => void;
  density: Density;
  onDensityChange: (density: Density) => void;
}

const DENSITIES: ReadonlyArray<{ value: Density; label: string }> = [
  { value: 'compact', label: 'Compact' },
  { value: 'comfortable', label: 'Comfortable' },
];

export function SettingsPage({ accent, onAccentChange, density, onDensityChange }: SettingsPageProps) {
  return (
    <div className="mx-auto flex max-w-2xl flex-col gap-4 p-6">
      <div>
        <h1 className="text-lg font-semibold">Settings</h1>
        <p className="text-muted-foreground">Configure user interface preferences and appearance.</p>
      </div>
      <Card>
        <CardContent className="flex flex-col gap-4">
          <section className="flex flex-col gap-2">
            <h2 className="font-medium">Theme Accent Color</h2>
            <div className="flex flex-wrap gap-2" data-testid="accent-options">
              {ACCENT_OPTIONS.map((o) => (
                <Button
                  key={o.name}
                  size="xs"
                  variant={accent === o.name ? 'default' : 'outline'}
                  aria-pressed={accent === o.name}
                  onClick={() => onAccentChange(o.name)}
                >
                  <span className="size-3 rounded-full" style={{ background: o.swatch }} />
                  {o.label}
                </Button>
              ))}
            </div>
          </section>
          <Separator />
          <section className="flex flex-col gap-2">
            <h2 className="font-medium">UI Layout Density</h2>
            <div className="inline-flex w-fit rounded-lg bg-muted p-0.5" data-testid="density-switch">
              {DENSITIES.map((d) => (
                <button
                  key={d.value}
                  type="button"
                  aria-pressed={density === d.value}
                  onClick={() => onDensityChange(d.value)}
                  className={cn(
                    'h-7 rounded-md px-3 text-xs text-muted-foreground transition-colors',
                    density === d.value && 'bg-background text-foreground shadow-sm',
                  )}
                >
                  {d.label}
                </button>
              ))}
            </div>
          </section>
        </CardContent>
      </Card>
    </div>
  );
}
