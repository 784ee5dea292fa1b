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

/**
 * The first `limit` rows a plan acts on, in its order, and how many it acts on; without a plan,
 * all rows. An index past the last row is dropped. Only the rows shown are gathered: a large file
 * is not copied on every render.
 */
export function previewRows<R>(
  rows: { readonly length: number; slice(from: number, to: number): readonly R[] },
  acted: readonly number[] | null,
  limit: number,
): { shown: R[]; total: number } {
  if (!acted) return { shown: [...rows.slice(0, limit)], total: rows.length };
  const shown: R[] = [];
  let total = 0;
  for (const i of acted) {
    if (i < 0 || i >= rows.length) continue;
    if (shown.length < limit) shown.push(...rows.slice(i, i + 1));
    total += 1;
  }
  return { shown, total };
}
