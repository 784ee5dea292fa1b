// One chooser for fields, operators, combinators and select values: a searchable list in a popover,
// or plain text when there is nothing to choose.
import { CheckIcon, ChevronsUpDownIcon } from 'lucide-react';
import { useMemo, useState } from 'react';
import type { VersatileSelectorProps } from 'react-querybuilder';
import { FieldOptionText } from '@/components/fields/FieldOptionText';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Command, CommandEmpty, CommandGroup, CommandInput, CommandItem, CommandList } from '@/components/ui/command';
import { Popover, PopoverContent, PopoverTrigger } from '@/components/ui/popover';
import { METAFIELDS_GROUP } from '@/lib/filter/fields';
import { cn } from '@/lib/utils';

export interface SelectorOption {
  name: string;
  label: string;
  group: string;
}

/** The options as one list, each with the label of the group it came from ("" for none). */
export function flattenOptions(options: readonly unknown[]): SelectorOption[] {
  const out: SelectorOption[] = [];
  const add = (o: unknown, group: string) => {
    if (typeof o !== 'object' || o === null) return;
    const { name, value, label } = o as { name?: unknown; value?: unknown; label?: unknown };
    const key = typeof name === 'string' ? name : typeof value === 'string' ? value : undefined;
    if (key === undefined) return;
    out.push({ name: key, label: typeof label === 'string' ? label : key, group });
  };
  for (const o of options) {
    const nested = (o as { options?: unknown }).options;
    const groupLabel = (o as { label?: unknown }).label;
    if (Array.isArray(nested)) for (const inner of nested) add(inner, typeof groupLabel === 'string' ? groupLabel : '');
    else add(o, '');
  }
  return out;
}

/** Options regrouped by group label, in order of first appearance. */
function regroup(options: SelectorOption[]): [string, SelectorOption[]][] {
  const groups = new Map<string, SelectorOption[]>();
  for (const o of options) {
    const list = groups.get(o.group);
    if (list) list.push(o);
    else groups.set(o.group, [o]);
  }
  return [...groups];
}

const SEARCH_THRESHOLD = 6;

/** A chooser's accessible name: what it chooses, then the current choice ("Field: Title"). */
export function selectorName(chooses: string, text: string): string {
  return `${chooses}: ${text}`;
}

export interface NamedSelectorProps extends VersatileSelectorProps {
  /** What the chooser chooses, for its accessible name: "Field", "Operator", … */
  chooses: string;
}

export function AttributeSelector(props: NamedSelectorProps) {
  const { options, value, disabled, className, title, chooses } = props;
  const [open, setOpen] = useState(false);
  const flat = useMemo(() => flattenOptions(options), [options]);
  const selected = flat.find((o) => o.name === value);
  const text = selected?.label ?? 'Select…';
  const metafield = selected?.group === METAFIELDS_GROUP;

  if (flat.length <= 1) {
    return (
      <span data-slot="attribute-static" className={cn('px-1 text-[13px] text-muted-foreground', className)}>
        {flat[0]?.label ?? 'Select…'}
      </span>
    );
  }

  return (
    <Popover open={open && !disabled} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <Button
          variant="outline"
          size="sm"
          role="combobox"
          aria-expanded={open}
          aria-label={selectorName(chooses, text)}
          title={title}
          disabled={disabled}
          className={cn('max-w-[280px] min-w-[90px] justify-between font-normal', className)}
        >
          <span className="truncate">{text}</span>
          {metafield && (
            <Badge variant="secondary" className="h-4 px-1 font-mono text-[10px]">
              MF
            </Badge>
          )}
          <ChevronsUpDownIcon className="ml-auto size-3.5 opacity-50" />
        </Button>
      </PopoverTrigger>
      <PopoverContent align="start" aria-label={chooses} className="w-[300px] p-0">
        <Command>
          {flat.length > SEARCH_THRESHOLD && (
            <CommandInput placeholder="Search attributes…" aria-label="Search attributes" />
          )}
          <CommandList>
            <CommandEmpty>No matches.</CommandEmpty>
            {regroup(flat).map(([group, items]) => (
              <CommandGroup key={group} heading={group || undefined}>
                {items.map((o) => (
                  <CommandItem
                    key={o.name}
                    value={o.name}
                    keywords={[o.label]}
                    onSelect={() => {
                      props.handleOnChange(o.name);
                      setOpen(false);
                    }}
                  >
                    <CheckIcon className={cn('size-3.5', o.name === value ? 'opacity-100' : 'opacity-0')} />
                    <FieldOptionText label={o.label} fieldKey={o.name} metafield={o.group === METAFIELDS_GROUP} />
                  </CommandItem>
                ))}
              </CommandGroup>
            ))}
          </CommandList>
        </Command>
      </PopoverContent>
    </Popover>
  );
}
