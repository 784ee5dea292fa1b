import { AlertCircleIcon, Loader2 } from 'lucide-react';
import type { ReactNode } from 'react';
import { Checkbox } from '@/components/ui/checkbox';
import { Input } from '@/components/ui/input';
import { Tooltip, TooltipContent, TooltipTrigger } from '@/components/ui/tooltip';

function Option({
  id,
  label,
  hint,
  tip,
  checked,
  disabled,
  onChange,
  children,
}: {
  id: string;
  label: string;
  hint?: ReactNode;
  tip?: string;
  checked: boolean;
  disabled?: boolean;
  onChange: (checked: boolean) => void;
  children?: ReactNode;
}) {
  const box = (
    <label htmlFor={id} className="flex cursor-pointer items-center gap-2 has-disabled:cursor-default">
      <Checkbox id={id} checked={checked} disabled={disabled} onCheckedChange={(c) => onChange(c === true)} />
      <span>{label}</span>
    </label>
  );
  return (
    <div className="flex items-center gap-2 text-[13px]">
      {tip ? (
        <Tooltip>
          <TooltipTrigger asChild>{box}</TooltipTrigger>
          <TooltipContent>{tip}</TooltipContent>
        </Tooltip>
      ) : (
        box
      )}
      {children}
      {hint && <span className="text-xs text-muted-foreground">{hint}</span>}
    </div>
  );
}

export interface ExportOptionsProps {
  includeVariants: boolean;
  variantsRequired: boolean;
  onVariantsChosen: (on: boolean) => void;
  rowHash: boolean;
  onRowHash: (on: boolean) => void;
  imagesOn: boolean;
  onImages: (on: boolean) => void;
  imageSlots: number;
  onImageSlots: (typed: string) => void;
  probing: boolean;
  probeError: string | null;
}

export function ExportOptions(p: ExportOptionsProps) {
  return (
    <div className="flex flex-col items-start gap-1.5">
      <Option
        id="opt-variants"
        label="Include variants"
        checked={p.includeVariants}
        disabled={p.variantsRequired}
        onChange={p.onVariantsChosen}
        hint={p.variantsRequired ? '(auto)' : '(one row per variant)'}
        tip={
          p.variantsRequired
            ? 'Auto-enabled because you selected variant-only fields (SKU, options, etc.)'
            : 'Emit one CSV row per variant. Product fields repeat across all variants of the same product.'
        }
      />
      <Option
        id="opt-row-hash"
        label="Include row hash"
        checked={p.rowHash}
        onChange={p.onRowHash}
        hint="(skip unchanged rows on re-import)"
      />
      <Option
        id="opt-images"
        label="Include images"
        checked={p.imagesOn}
        onChange={p.onImages}
        tip="Export indexed image columns (image{K}Src / image{K}Alt). Set how many image slots to round-trip; width/height are read-only Shopify intrinsics and aren't exported."
        hint={
          p.probing ? (
            <span className="flex items-center gap-1">
              <Loader2 className="size-3 animate-spin" />
              probing…
            </span>
          ) : p.probeError !== null ? (
            <Tooltip>
              <TooltipTrigger asChild>
                <span className="flex items-center gap-1 text-destructive" data-testid="probe-failed">
                  <AlertCircleIcon className="size-3" />
                  probe failed — set manually
                </span>
              </TooltipTrigger>
              <TooltipContent>Image probe failed: {p.probeError}</TooltipContent>
            </Tooltip>
          ) : (
            '(image slots)'
          )
        }
      >
        <Input
          type="number"
          min={0}
          max={250}
          aria-label="Image slots"
          className="h-6 w-16 px-1.5 text-center"
          value={p.imageSlots}
          disabled={!p.imagesOn || p.probing}
          onChange={(e) => p.onImageSlots(e.target.value)}
        />
      </Option>
    </div>
  );
}
