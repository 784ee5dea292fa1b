import { FolderPlusIcon, ListPlusIcon, XIcon } from 'lucide-react';
import type { ActionProps } from 'react-querybuilder';
import { Button } from '@/components/ui/button';
import { cn } from '@/lib/utils';

/** "+ Rule" / "+ Group" from the library, shown as "Rule" / "Group" with an icon. */
export function AddActionButton({ label, title, handleOnClick, disabled, className }: ActionProps) {
  const text = String(label ?? '')
    .replace(/^\+/, '')
    .replace(/\s+/g, '');
  const isGroup = /group/i.test(text);
  const Icon = isGroup ? FolderPlusIcon : ListPlusIcon;
  return (
    <Button
      type="button"
      variant="ghost"
      size="xs"
      title={title}
      disabled={disabled}
      onClick={(e) => handleOnClick(e)}
      className={cn(isGroup ? 'text-muted-foreground' : 'text-primary', className)}
    >
      <Icon />
      {text}
    </Button>
  );
}

export function RemoveActionButton({ title, handleOnClick, disabled, className }: ActionProps) {
  return (
    <Button
      type="button"
      variant="ghost"
      size="icon-xs"
      title={title}
      aria-label={title}
      disabled={disabled}
      onClick={(e) => handleOnClick(e)}
      className={cn('text-muted-foreground hover:bg-destructive/10 hover:text-destructive', className)}
    >
      <XIcon />
    </Button>
  );
}

/** Any other action the library may show. */
export function PlainAction({ label, title, handleOnClick, disabled, className }: ActionProps) {
  return (
    <Button
      type="button"
      variant="outline"
      size="xs"
      title={title}
      disabled={disabled}
      onClick={(e) => handleOnClick(e)}
      className={className}
    >
      {label}
    </Button>
  );
}
