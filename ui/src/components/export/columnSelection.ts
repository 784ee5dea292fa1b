// The column picker's rules, apart from its look.
import type { ExportColumn } from '@/lib/exportColumns/types';

export interface ColumnGroup {
  name: string;
  columns: ExportColumn[];
}

/** Columns grouped by `group`, groups in order of first appearance. */
export function groupColumns(columns: readonly ExportColumn[]): ColumnGroup[] {
  const groups = new Map<string, ExportColumn[]>();
  for (const c of columns) {
    const list = groups.get(c.group);
    if (list) list.push(c);
    else groups.set(c.group, [c]);
  }
  return [...groups].map(([name, cols]) => ({ name, columns: cols }));
}

/**
 * How many chosen keys are columns of the catalogue. A saved or carried-over key whose column is
 * gone (a deleted definition, another store) is not counted, so the count never passes the total.
 */
export function countSelected(selected: readonly string[], columns: readonly ExportColumn[]): number {
  const keys = new Set(columns.map((c) => c.key));
  return new Set(selected.filter((k) => keys.has(k))).size;
}

/** "7 of 31 columns"; "1 of 1 column". */
export function triggerText(selected: readonly string[], columns: readonly ExportColumn[]): string {
  const total = columns.length;
  return `${countSelected(selected, columns)} of ${total} column${total === 1 ? '' : 's'}`;
}

/** The picker's accessible name: what it chooses and how much of it is chosen. */
export function pickerName(selected: readonly string[], columns: readonly ExportColumn[]): string {
  return `Columns: ${countSelected(selected, columns)} of ${columns.length}`;
}

/** An item's choice: off when on, else appended at the end. */
export function toggleKey(selected: readonly string[], key: string): string[] {
  return selected.includes(key) ? selected.filter((k) => k !== key) : [...selected, key];
}

export type GroupState = 'all' | 'some' | 'none';

export function groupState(selected: readonly string[], group: ColumnGroup): GroupState {
  const n = group.columns.filter((c) => selected.includes(c.key)).length;
  return n === group.columns.length ? 'all' : n > 0 ? 'some' : 'none';
}

/** A group's button: all selected -> remove the group's keys; else add its missing keys in group order. */
export function toggleGroup(selected: readonly string[], group: ColumnGroup): string[] {
  const keys = group.columns.map((c) => c.key);
  if (groupState(selected, group) === 'all') return selected.filter((k) => !keys.includes(k));
  return [...selected, ...keys.filter((k) => !selected.includes(k))];
}

/** The defaults are met when both lists are as long and every default key is chosen. */
export function meetsDefaults(selected: readonly string[], defaults: readonly string[]): boolean {
  return selected.length === defaults.length && defaults.every((k) => selected.includes(k));
}
