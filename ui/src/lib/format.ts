/** The status bar's "last synced" text for a time in ms since the epoch. */
export function formatLastSynced(time: number, now: number = Date.now()): string {
  const s = Math.floor((now - time) / 1000);
  if (s < 10) return 'just now';
  if (s < 60) return `${s}s ago`;
  const m = Math.floor(s / 60);
  return m === 1 ? '1m ago' : `${m}m ago`;
}

const countFormat = new Intl.NumberFormat();

/** A count with its noun, singular when the count is one: "1 store", "1,204 stores". */
export function counted(n: number, noun: string, plural = `${noun}s`): string {
  return `${countFormat.format(n)} ${n === 1 ? noun : plural}`;
}

/** A value's text: a scalar as it reads, anything else as compact JSON (never "[object Object]"). */
export function valueText(v: unknown): string {
  if (typeof v === 'string') return v;
  if (typeof v === 'number' || typeof v === 'boolean' || typeof v === 'bigint') return String(v);
  return JSON.stringify(v) ?? '';
}
