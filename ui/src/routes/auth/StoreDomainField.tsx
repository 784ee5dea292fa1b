// The connect form's store address: the store's own part of its platform domain, and the switch
// to the pasted-token way in.
import { STORE_DOMAIN_SUFFIX } from '@/lib/domain';
import { Input } from '@/components/ui/input';
import { Label } from '@/components/ui/label';

export interface StoreDomainFieldProps {
  shop: string;
  onShop: (shop: string) => void;
  disabled: boolean;
  advanced: boolean;
  onAdvanced: (update: (advanced: boolean) => boolean) => void;
}

export function StoreDomainField({ shop, onShop, disabled, advanced, onAdvanced }: StoreDomainFieldProps) {
  return (
    <div className="flex flex-col gap-1.5">
      <Label htmlFor="shop">Store domain</Label>
      <div className="relative">
        <Input
          id="shop"
          name="shop"
          required
          autoComplete="off"
          spellCheck={false}
          placeholder="my-store-prefix"
          value={shop}
          disabled={disabled}
          onChange={(e) => onShop(e.target.value)}
          className="pr-32"
        />
        <span className="pointer-events-none absolute top-1/2 right-2.5 -translate-y-1/2 text-xs text-muted-foreground">
          {STORE_DOMAIN_SUFFIX}
        </span>
      </div>
      <button
        type="button"
        className="self-start text-xs text-muted-foreground underline-offset-2 hover:text-foreground hover:underline"
        aria-expanded={advanced}
        onClick={() => onAdvanced((a) => !a)}
      >
        {advanced ? 'Hide' : 'Advanced:'} paste Admin API token instead
      </button>
    </div>
  );
}
