// The nested rule editor of the export screens. The screen owns the tree; the editor shows it and
// reports every change as a whole new tree.
import { QueryBuilder, getCompatContextProvider, type Field, type OptionGroup } from 'react-querybuilder';
import { Alert, AlertDescription } from '@/components/ui/alert';
import type { FilterFieldGroup } from '@/lib/filter/fields';
import type { FilterGroup } from '@/lib/filter/searchQuery';
import { filterControlElements } from './controlElements';

const FilterControls = getCompatContextProvider({ controlElements: filterControlElements });

export interface FilterBuilderProps {
  fields: FilterFieldGroup[];
  query: FilterGroup;
  onQueryChange: (query: FilterGroup) => void;
}

export function FilterBuilder({ fields, query, onQueryChange }: FilterBuilderProps) {
  return (
    <FilterControls>
      <QueryBuilder
        fields={fields as unknown as OptionGroup<Field>[]}
        query={query}
        onQueryChange={onQueryChange}
        controlElements={filterControlElements}
        controlClassnames={{ queryBuilder: 'rqb-shadcn' }}
        resetOnFieldChange
        resetOnOperatorChange={false}
      />
    </FilterControls>
  );
}

/** The search text under the editor, broken anywhere so a long filter never widens the card. */
export function SearchTextBox({ text }: { text: string }) {
  if (!text) return null;
  return (
    <Alert role="status" data-slot="search-text" className="mt-3 font-mono text-xs break-all">
      <AlertDescription className="block">{text}</AlertDescription>
    </Alert>
  );
}
