/** The position of the first header that is exactly `name`, or -1. */
export function columnIndex(headers: readonly string[], name: string): number {
  return headers.indexOf(name);
}

/** Each distinct text once, in the order of its first occurrence. */
export function distinct(texts: Iterable<string>): string[] {
  return [...new Set(texts)];
}
