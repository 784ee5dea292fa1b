import type { ValueEditorProps } from 'react-querybuilder';
import { Checkbox } from '@/components/ui/checkbox';
import { Input } from '@/components/ui/input';
import { valueText } from '@/lib/format';
import { AttributeSelector } from './AttributeSelector';

/** A rule's value: a chooser for select fields, a check box for flags, else a text field. */
export function FilterValueEditor(props: ValueEditorProps) {
  const { type, values, disabled, inputType, className, title } = props;
  const value: unknown = props.value;
  const handleOnChange = (next: unknown) => props.handleOnChange(next);
  if (type === 'select') {
    return (
      <AttributeSelector
        {...props}
        chooses="Value"
        options={values ?? []}
        value={typeof value === 'string' ? value : undefined}
        handleOnChange={handleOnChange}
      />
    );
  }
  if (type === 'checkbox') {
    return (
      <span className={className}>
        <Checkbox
          checked={value === true}
          disabled={disabled}
          title={title}
          aria-label={title ?? 'Value'}
          onCheckedChange={(checked) => handleOnChange(checked === true)}
        />
      </span>
    );
  }
  // The typed text goes on as text, numbers included: the search text is made from it as typed.
  return (
    <Input
      type={inputType ?? 'text'}
      value={value === undefined || value === null ? '' : valueText(value)}
      disabled={disabled}
      title={title}
      aria-label={title ?? 'Value'}
      onChange={(e) => handleOnChange(e.target.value)}
      className={className}
    />
  );
}
