// Time texts of the job lists (history and dashboard): the age of a job, its
// full creation date and how long it ran. Times are milliseconds since the
// epoch; a missing or unparsable time reads "Unknown".

const usable = (t: number | null | undefined): t is number => typeof t === 'number' && Number.isFinite(t) && t !== 0;

/** The age of a time: "Just now", "5 mins ago", "Yesterday", … then the local date. */
export function formatRelativeTime(t: number | null | undefined, now: number = Date.now()): string {
  if (!usable(t)) return 'Unknown';
  const m = Math.floor((now - t) / 60_000);
  if (m < 1) return 'Just now';
  if (m === 1) return '1 min ago';
  if (m < 60) return `${m} mins ago`;
  const h = Math.floor(m / 60);
  if (h === 1) return '1 hour ago';
  if (h < 24) return `${h} hours ago`;
  const d = Math.floor(h / 24);
  if (d === 1) return 'Yesterday';
  if (d < 7) return `${d} days ago`;
  return new Date(t).toLocaleDateString();
}

/** The full local date and time of a time, to the second. */
export function formatJobTimestamp(t: number | null | undefined): string {
  if (!usable(t)) return 'Unknown';
  return new Date(t).toLocaleString(undefined, {
    year: 'numeric',
    month: 'short',
    day: 'numeric',
    hour: '2-digit',
    minute: '2-digit',
    second: '2-digit',
  });
}

const two = (n: number) => String(n).padStart(2, '0');

/** "9s", "4m 07s", "1h 02m 05s"; a negative span counts as none. */
export function formatDuration(ms: number): string {
  const s = Math.floor(Math.max(0, ms) / 1000);
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const sec = s % 60;
  if (h > 0) return `${h}h ${two(m)}m ${two(sec)}s`;
  if (m > 0) return `${m}m ${two(sec)}s`;
  return `${sec}s`;
}
