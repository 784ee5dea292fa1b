// The export columns: a searchable, grouped list in a popover. The screen keeps the selection.
import { ChevronsUpDownIcon, RotateCcwIcon } from 'lucide-react';
import { useMemo, useState } from 'react';
import { Button } from '@/components/ui/button';
import { Popover, PopoverContent, PopoverTrigger } from '@/components/ui/popover';
import { DEFAULT_PRODUCT_COLUMNS, PRODUCT_COLUMNS } from '@/lib/exportColumns/productColumns';
import type { ExportColumn } from '@/lib/exportColumns/types';
import { ColumnList } from './ColumnList';
import { countSelected, meetsDefaults, pickerName, triggerText } from './columnSelection';

export interface ColumnPickerProps {
  value: string[];
  onChange: (keys: string[]) => void;
  extraColumns?: readonly ExportColumn[];
  baseColumns?: readonly ExportColumn[];
  defaultColumns?: readonly string[];
}

export function ColumnPicker({
  value,
  onChange,
  extraColumns,
  baseColumns = PRODUCT_COLUMNS,
  defaultColumns = DEFAULT_PRODUCT_COLUMNS,
}: ColumnPickerProps) {
  const [open, setOpen] = useState(false);
  const columns = useMemo(() => [...baseColumns, ...(extraColumns ?? [])], [baseColumns, extraColumns]);
  const selectedCount = countSelected(value, columns);

  return (
    <div className="flex items-center gap-1.5">
      <Popover open={open} onOpenChange={setOpen}>
        <PopoverTrigger asChild>
          <Button
            variant="outline"
            size="sm"
            role="combobox"
            aria-expanded={open}
            aria-label={pickerName(value, columns)}
            data-testid="column-picker"
            className="max-w-[280px] min-w-[90px] justify-between font-normal"
          >
            <span className="truncate">{triggerText(value, columns)}</span>
            <ChevronsUpDownIcon className="size-3.5 opacity-50" />
          </Button>
        </PopoverTrigger>
        <PopoverContent align="start" aria-label="Columns" className="w-[300px] p-0">
          {/* Mounted only while open: the list can hold hundreds of metafield columns. */}
          <ColumnList columns={columns} value={value} onChange={onChange} selectedCount={selectedCount} />
        </PopoverContent>
      </Popover>
      {!meetsDefaults(value, defaultColumns) && (
        <Button
          variant="ghost"
          size="xs"
          onClick={() => onChange([...defaultColumns])}
          title="Reset to the default columns"
        >
          <RotateCcwIcon />
          Reset
        </Button>
      )}
    </div>
  );
}
