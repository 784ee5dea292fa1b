// The saved-query list's rules, apart from storage and look.
import type { SavedQuery } from '@/lib/storeService';

/** A new id: up to 7 characters of digits and lower-case letters. */
export function newQueryId(): string {
  return Math.random().toString(36).slice(2, 9) || '0';
}

/**
 * The list with the entry saved under `name` (trimmed): an entry of exactly that name is replaced
 * in place and keeps its id, else the new one is appended. Null when the trimmed name is empty.
 */
export function saveEntry(
  list: readonly SavedQuery[],
  name: string,
  query: unknown,
  columns: readonly string[],
  makeId: () => string = newQueryId,
): SavedQuery[] | null {
  const trimmed = name.trim();
  if (!trimmed) return null;
  const at = list.findIndex((q) => q.name === trimmed);
  const entry: SavedQuery = { id: at >= 0 ? list[at]!.id : makeId(), name: trimmed, query, columns: [...columns] };
  return at >= 0 ? list.map((q, i) => (i === at ? entry : q)) : [...list, entry];
}

export function deleteEntry(list: readonly SavedQuery[], id: string): SavedQuery[] {
  return list.filter((q) => q.id !== id);
}

export const hasEntryNamed = (list: readonly SavedQuery[], name: string) => list.some((q) => q.name === name.trim());
