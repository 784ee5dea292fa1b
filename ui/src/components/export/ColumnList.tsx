// The column picker's list: a search box once there are enough columns, the selected count with
// select all / clear, and the columns by group, each group with its own all / clear.
import { CheckIcon } from 'lucide-react';
import { useMemo, type SyntheticEvent } from 'react';
import { FieldOptionText } from '@/components/fields/FieldOptionText';
import { Button } from '@/components/ui/button';
import {
  Command,
  CommandEmpty,
  CommandGroup,
  CommandInput,
  CommandItem,
  CommandList,
  CommandSeparator,
} from '@/components/ui/command';
import type { ExportColumn } from '@/lib/exportColumns/types';
import { cn } from '@/lib/utils';
import { groupColumns, groupState, toggleGroup, toggleKey, type ColumnGroup } from './columnSelection';

const SEARCH_THRESHOLD = 6;

export function ColumnList({
  columns,
  value,
  onChange,
  selectedCount,
}: {
  columns: ExportColumn[];
  value: string[];
  onChange: (keys: string[]) => void;
  selectedCount: number;
}) {
  const groups = useMemo(() => groupColumns(columns), [columns]);
  return (
    <Command>
      {columns.length > SEARCH_THRESHOLD && <CommandInput placeholder="Search columns…" aria-label="Search columns" />}
      <div className="flex items-center justify-between gap-2 px-3 py-2 text-xs text-muted-foreground">
        <span>
          {selectedCount} / {columns.length} selected
        </span>
        <span className="flex items-center gap-1">
          <Button
            variant="link"
            size="xs"
            className="h-auto px-0"
            disabled={selectedCount === columns.length}
            onClick={() => onChange(columns.map((c) => c.key))}
          >
            Select all
          </Button>
          <span aria-hidden>·</span>
          <Button
            variant="link"
            size="xs"
            className="h-auto px-0"
            disabled={value.length === 0}
            onClick={() => onChange([])}
          >
            Clear
          </Button>
        </span>
      </div>
      <CommandSeparator />
      <CommandList>
        <CommandEmpty>No matches.</CommandEmpty>
        {groups.map((group) => (
          <CommandGroup key={group.name} heading={<GroupHeading group={group} value={value} onChange={onChange} />}>
            {group.columns.map((c) => (
              <CommandItem
                key={c.key}
                value={c.key}
                keywords={[c.label]}
                onSelect={() => onChange(toggleKey(value, c.key))}
              >
                <CheckIcon className={cn('size-3.5', value.includes(c.key) ? 'opacity-100' : 'opacity-0')} />
                <FieldOptionText label={c.label} fieldKey={c.key} metafield={group.name === 'Metafields'} />
              </CommandItem>
            ))}
          </CommandGroup>
        ))}
      </CommandList>
    </Command>
  );
}

function GroupHeading({
  group,
  value,
  onChange,
}: {
  group: ColumnGroup;
  value: string[];
  onChange: (keys: string[]) => void;
}) {
  const state = groupState(value, group);
  // The heading sits above the group's first item: keep the press from choosing it.
  const stop = (e: SyntheticEvent) => {
    e.preventDefault();
    e.stopPropagation();
  };
  return (
    <span className="flex items-center justify-between">
      <span>{group.name}</span>
      <button
        type="button"
        onPointerDown={stop}
        onMouseDown={stop}
        onClick={(e) => {
          stop(e);
          onChange(toggleGroup(value, group));
        }}
        aria-label={`${state === 'all' ? 'Clear' : 'Select all of'} ${group.name}`}
        className={cn(
          'rounded px-1 text-[11px] font-medium hover:bg-accent',
          state === 'some' ? 'text-primary' : 'text-muted-foreground',
        )}
      >
        {state === 'all' ? 'clear' : 'all'}
      </button>
    </span>
  );
}
