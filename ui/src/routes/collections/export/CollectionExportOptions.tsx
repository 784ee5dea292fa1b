// The collections export's options: which kind of collections, and the row hash column.
import { Button } from '@/components/ui/button';
import { Checkbox } from '@/components/ui/checkbox';
import { Tooltip, TooltipContent, TooltipTrigger } from '@/components/ui/tooltip';
import { cn } from '@/lib/utils';
import { COLLECTION_TYPES, type CollectionType } from './collectionColumns';

const ROW_HASH_TIP =
  "Adds a HASH column with a short fingerprint of each row's cells. On re-import, rows whose fingerprint matches the CSV are skipped — makes idempotent re-imports a no-op.";

export interface CollectionExportOptionsProps {
  collectionType: CollectionType;
  onCollectionType: (type: CollectionType) => void;
  rowHash: boolean;
  onRowHash: (on: boolean) => void;
}

export function CollectionExportOptions({
  collectionType,
  onCollectionType,
  rowHash,
  onRowHash,
}: CollectionExportOptionsProps) {
  return (
    <>
      <div className="flex items-center gap-2">
        <span className="text-muted-foreground">Type</span>
        <div role="group" aria-label="Collection type" className="flex">
          {COLLECTION_TYPES.map((t, i) => (
            <Button
              key={t.value}
              size="sm"
              variant={collectionType === t.value ? 'default' : 'outline'}
              aria-pressed={collectionType === t.value}
              onClick={() => onCollectionType(t.value)}
              className={cn(
                'rounded-none',
                i === 0 && 'rounded-l-md',
                i === COLLECTION_TYPES.length - 1 && 'rounded-r-md',
                i > 0 && '-ml-px',
              )}
            >
              {t.label}
            </Button>
          ))}
        </div>
      </div>
      <Tooltip>
        <TooltipTrigger asChild>
          <label htmlFor="collections-row-hash" className="flex cursor-pointer items-center gap-2">
            <Checkbox id="collections-row-hash" checked={rowHash} onCheckedChange={(c) => onRowHash(c === true)} />
            <span>Include row hash</span>
            <span className="text-xs text-muted-foreground">(skip unchanged rows on re-import)</span>
          </label>
        </TooltipTrigger>
        <TooltipContent>{ROW_HASH_TIP}</TooltipContent>
      </Tooltip>
    </>
  );
}
