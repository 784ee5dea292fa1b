// Counts and file facts as the import screens write them.

const numberFormat = new Intl.NumberFormat();

/** A count with the locale's thousands separators. */
export const localised = (n: number) => numberFormat.format(n);

/** "s" unless the count is 1. */
export const s = (n: number) => (n === 1 ? '' : 's');

/** "{rows} row{s} · {columns} column{s} · {size} KB". */
export function fileSummary(rows: number, columns: number, bytes: number): string {
  return `${localised(rows)} row${s(rows)} · ${columns} column${s(columns)} · ${(bytes / 1024).toFixed(1)} KB`;
}

/** The rows a plan acts on, in its order; without a plan, all rows. An index past the last row is dropped. */
export function previewRows<R>(rows: readonly R[], acted: readonly number[] | null): R[] {
  if (!acted) return [...rows];
  const out: R[] = [];
  for (const i of acted) {
    const row = rows[i];
    if (row !== undefined) out.push(row);
  }
  return out;
}
