import { FolderPlusIcon, ListPlusIcon, XIcon } from 'lucide-react';
import type { ActionProps } from 'react-querybuilder';
import { Button } from '@/components/ui/button';
import { cn } from '@/lib/utils';

/** "+ Rule" / "+ Group" from the library, shown as "Rule" / "Group" with an icon. */
export function AddActionButton(props: ActionProps) {
  const { label, title, disabled, className } = props;
  const text = (typeof label === 'string' ? label : '').replace(/^\+/, '').replace(/\s+/g, '');
  const isGroup = /group/i.test(text);
  const Icon = isGroup ? FolderPlusIcon : ListPlusIcon;
  return (
    <Button
      type="button"
      variant="ghost"
      size="xs"
      title={title}
      disabled={disabled}
      onClick={(e) => props.handleOnClick(e)}
      className={cn(isGroup ? 'text-muted-foreground' : 'text-primary', className)}
    >
      <Icon />
      {text}
    </Button>
  );
}

export function RemoveActionButton(props: ActionProps) {
  const { title, disabled, className } = props;
  return (
    <Button
      type="button"
      variant="ghost"
      size="icon-xs"
      title={title}
      aria-label={title}
      disabled={disabled}
      onClick={(e) => props.handleOnClick(e)}
      className={cn('text-muted-foreground hover:bg-destructive/10 hover:text-destructive', className)}
    >
      <XIcon />
    </Button>
  );
}

/** Any other action the library may show. */
export function PlainAction(props: ActionProps) {
  const { label, title, disabled, className } = props;
  return (
    <Button
      type="button"
      variant="outline"
      size="xs"
      title={title}
      disabled={disabled}
      onClick={(e) => props.handleOnClick(e)}
      className={className}
    >
      {label}
    </Button>
  );
}
