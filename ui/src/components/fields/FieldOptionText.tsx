// The text of one store field in a pick list: its label, and for a metafield the key it is stored
// under, so two metafields with one label can be told apart.
export function FieldOptionText({
  label,
  fieldKey,
  metafield,
}: {
  label: string;
  fieldKey: string;
  metafield: boolean;
}) {
  return (
    <div className="flex min-w-0 flex-col">
      <span className="truncate">{label}</span>
      {metafield && (
        <span className="truncate font-mono text-[11px] text-muted-foreground">
          {fieldKey.replace(/^metafields\./, '')}
        </span>
      )}
    </div>
  );
}
