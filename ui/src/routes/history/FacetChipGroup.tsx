// One group of a translations export's facets as chips: pressed ones filter, none pressed allows all.
import { cn } from '@/lib/utils';

export function FacetChipGroup({
  title,
  options,
  selected,
  onToggle,
}: {
  title: string;
  options: readonly string[];
  selected: readonly string[];
  onToggle: (option: string) => void;
}) {
  if (options.length === 0) return null;
  return (
    <div className="flex flex-col gap-1.5" data-testid={`facet-${title.toLowerCase()}`}>
      <div className="flex items-center justify-between">
        <span className="text-xs font-medium">{title}</span>
        <span className="text-xs text-muted-foreground">
          {selected.length === 0 ? 'all' : `${selected.length} selected`}
        </span>
      </div>
      <div className="flex max-h-[10rem] flex-wrap gap-1 overflow-y-auto">
        {options.map((o) => {
          const on = selected.includes(o);
          return (
            <button
              key={o}
              type="button"
              aria-pressed={on}
              onClick={() => onToggle(o)}
              className={cn(
                'rounded-md px-2 py-0.5 font-mono text-[11px] transition-colors',
                on
                  ? 'bg-primary text-primary-foreground'
                  : 'bg-muted text-muted-foreground hover:bg-accent hover:text-accent-foreground',
              )}
            >
              {o}
            </button>
          );
        })}
      </div>
    </div>
  );
}
