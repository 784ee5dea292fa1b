// The dry-run preview: one table row per preview row, memoised on the answer and the chosen
// columns only, so typing elsewhere on the screen does not rebuild up to 50 × 50 cells.
import { flexRender, getCoreRowModel, useReactTable, type ColumnDef } from '@tanstack/react-table';
import { ImageOffIcon } from 'lucide-react';
import { memo, useMemo } from 'react';
import { Badge } from '@/components/ui/badge';
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from '@/components/ui/table';
import type { ExportColumn, PreviewRow } from '@/lib/exportColumns/types';
import { valueText } from '@/lib/format';
import { cn } from '@/lib/utils';
import { typeTag } from './exportRules';

function Thumbnail({ row }: { row: PreviewRow }) {
  const url = typeof row.imageUrl === 'string' && row.imageUrl ? row.imageUrl : null;
  if (!url) {
    return (
      <div className="flex size-9 items-center justify-center rounded-md bg-muted text-muted-foreground">
        <ImageOffIcon className="size-4" />
      </div>
    );
  }
  const alt = typeof row.imageAlt === 'string' && row.imageAlt ? row.imageAlt : valueText(row.title ?? '');
  return <img src={url} alt={alt} loading="lazy" decoding="async" className="size-9 rounded-md border object-cover" />;
}

function StatusBadge({ value }: { value: unknown }) {
  if (value === undefined || value === null || value === '') return <span className="text-muted-foreground">—</span>;
  const status = valueText(value);
  const tone =
    status === 'ACTIVE'
      ? 'bg-emerald-500/15 text-emerald-800 dark:text-emerald-400'
      : status === 'DRAFT'
        ? 'bg-amber-500/15 text-amber-800 dark:text-amber-400'
        : 'bg-muted text-muted-foreground';
  return <Badge className={tone}>{status.toLowerCase()}</Badge>;
}

function buildColumns(keys: readonly string[], columnMap: ReadonlyMap<string, ExportColumn>): ColumnDef<PreviewRow>[] {
  const defs: ColumnDef<PreviewRow>[] = [
    { id: 'image', size: 52, header: () => null, cell: ({ row }) => <Thumbnail row={row.original} /> },
    {
      id: 'kind',
      size: 70,
      header: () => <span className="font-mono text-[10px] tracking-wide text-muted-foreground uppercase">kind</span>,
      cell: ({ row }) =>
        row.original.__parentId ? (
          <Badge className="bg-primary/15 text-primary">variant</Badge>
        ) : (
          <Badge variant="secondary" className="text-muted-foreground">
            product
          </Badge>
        ),
    },
  ];
  for (const key of keys) {
    const column = columnMap.get(key);
    if (!column || column.group === 'Images') continue;
    defs.push({
      id: key,
      header: () => (
        <div className="flex flex-col leading-tight">
          <span>{column.label}</span>
          <span className="font-mono text-[10px] font-normal tracking-wide text-muted-foreground uppercase">
            {typeTag(column.type)}
          </span>
        </div>
      ),
      cell: ({ row }) =>
        key === 'status' ? (
          <StatusBadge value={row.original.status} />
        ) : (
          <span className={cn('text-muted-foreground', column.align === 'right' && 'tabular-nums')}>
            {column.render(row.original)}
          </span>
        ),
    });
  }
  return defs;
}

export const PreviewTable = memo(function PreviewTable({
  rows,
  keys,
  columnMap,
}: {
  rows: PreviewRow[];
  keys: readonly string[];
  columnMap: ReadonlyMap<string, ExportColumn>;
}) {
  const columns = useMemo(() => buildColumns(keys, columnMap), [keys, columnMap]);
  const table = useReactTable({ data: rows, columns, getCoreRowModel: getCoreRowModel() });
  return (
    <Table data-testid="preview-table">
      <TableHeader className="bg-muted/50">
        {table.getHeaderGroups().map((group) => (
          <TableRow key={group.id} className="hover:bg-transparent">
            {group.headers.map((h) => (
              <TableHead
                key={h.id}
                style={h.column.id === 'image' || h.column.id === 'kind' ? { width: h.getSize() } : undefined}
                className="h-10"
              >
                {flexRender(h.column.columnDef.header, h.getContext())}
              </TableHead>
            ))}
          </TableRow>
        ))}
      </TableHeader>
      <TableBody>
        {table.getRowModel().rows.map((row) => (
          <TableRow key={row.id} data-kind={row.original.__parentId ? 'variant' : 'product'}>
            {row.getVisibleCells().map((cell) => (
              <TableCell key={cell.id}>{flexRender(cell.column.columnDef.cell, cell.getContext())}</TableCell>
            ))}
          </TableRow>
        ))}
      </TableBody>
    </Table>
  );
});
