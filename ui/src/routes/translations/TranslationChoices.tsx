// The translations screen's choices: the target locale, the resource type and the market.
import { Info, Languages } from 'lucide-react';
import type { ReactNode } from 'react';
import { Alert, AlertDescription } from '@/components/ui/alert';
import { Card, CardContent } from '@/components/ui/card';
import { Label } from '@/components/ui/label';
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/components/ui/select';
import type { MarketSummary, ShopLocale } from '@/lib/models';
import { translationResourceTypes } from './resourceTypes';

const ALL_MARKETS = '__all__';

function Row({ label, icon, children }: { label: string; icon?: ReactNode; children: ReactNode }) {
  return (
    <div className="flex flex-wrap items-center justify-between gap-2">
      <Label className="gap-1.5">
        {icon}
        {label}
      </Label>
      {children}
    </div>
  );
}

export interface TranslationChoicesProps {
  /** The locales a translation can target. */
  locales: ShopLocale[];
  localesLoading: boolean;
  targetLocale: string;
  onTargetLocale: (locale: string) => void;
  resourceType: string;
  onResourceType: (type: string) => void;
  markets: MarketSummary[];
  /** '' for all markets. */
  marketId: string;
  onMarketId: (id: string) => void;
  /**
   * While a plan is being sent: the id of the note that says why the choices are off (a choice
   * changed would discard the plan the user saw).
   */
  lockedBy?: string;
}

export function TranslationChoices({
  locales,
  localesLoading,
  targetLocale,
  onTargetLocale,
  resourceType,
  onResourceType,
  markets,
  marketId,
  onMarketId,
  lockedBy,
}: TranslationChoicesProps) {
  const locked = lockedBy !== undefined;
  return (
    <Card>
      <CardContent className="flex flex-col gap-3">
        <Row label="Target locale" icon={<Languages className="size-4" />}>
          <Select
            value={targetLocale}
            onValueChange={onTargetLocale}
            disabled={locked || localesLoading || locales.length === 0}
          >
            <SelectTrigger className="w-[260px] max-w-full" aria-label="Target locale" aria-describedby={lockedBy}>
              <SelectValue placeholder={localesLoading ? 'Loading…' : 'Pick a locale'} />
            </SelectTrigger>
            <SelectContent>
              {locales.map((l) => (
                <SelectItem key={l.locale} value={l.locale}>
                  {l.name} ({l.locale}){!l.published && <span className="text-xs text-muted-foreground">· draft</span>}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </Row>
        <Row label="Resource type">
          <Select value={resourceType} onValueChange={onResourceType} disabled={locked}>
            <SelectTrigger className="w-[260px] max-w-full" aria-label="Resource type" aria-describedby={lockedBy}>
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              {translationResourceTypes.map((t) => (
                <SelectItem key={t.value} value={t.value}>
                  {t.label}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </Row>
        <Row label="Market">
          <Select
            value={marketId === '' ? ALL_MARKETS : marketId}
            onValueChange={(v) => onMarketId(v === ALL_MARKETS ? '' : v)}
            disabled={locked}
          >
            <SelectTrigger className="w-[260px] max-w-full" aria-label="Market" aria-describedby={lockedBy}>
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              <SelectItem value={ALL_MARKETS}>All markets</SelectItem>
              {markets.map((m) => (
                <SelectItem key={m.id} value={m.id}>
                  {m.name}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </Row>
      </CardContent>
    </Card>
  );
}

/** The shop has no locale but its primary one: nothing to translate into yet. */
export function PrimaryOnlyNotice({ id, source }: { id: string; source: string }) {
  return (
    <Alert data-testid="primary-only" id={id}>
      <Info />
      <AlertDescription>
        <p>
          This shop only has the primary locale (<code className="font-mono text-xs">{source}</code>) configured. Add
          target locales in Shopify admin (Settings → Languages) before translating content. Export and import stay off
          until a target locale exists.
        </p>
      </AlertDescription>
    </Alert>
  );
}
