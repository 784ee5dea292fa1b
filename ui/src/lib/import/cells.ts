/** The position of the first header that is exactly `name`, or -1. */
export function columnIndex(headers: readonly string[], name: string): number {
  return headers.indexOf(name);
}

/** A row's cell by header position; a cell beyond the end of the row, or no column, is empty. */
export function cellAt(row: readonly string[], index: number): string {
  return index < 0 ? '' : (row[index] ?? '');
}

/** Each distinct text once, in the order of its first occurrence. */
export function distinct(texts: Iterable<string>): string[] {
  return [...new Set(texts)];
}
