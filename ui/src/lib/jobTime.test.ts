import { describe, expect, it } from 'vitest';
import { formatDuration, formatJobTimestamp, formatRelativeTime } from './jobTime';

const NOW = Date.UTC(2026, 2, 15, 12, 0, 0);
const S = 1000;
const MIN = 60 * S;
const H = 60 * MIN;
const D = 24 * H;

describe('formatRelativeTime', () => {
  it.each([
    [59 * S, 'Just now'],
    [119 * S, '1 min ago'],
    [2 * MIN, '2 mins ago'],
    [59 * MIN, '59 mins ago'],
    [60 * MIN, '1 hour ago'],
    [23 * H + 59 * MIN, '23 hours ago'],
    [24 * H, 'Yesterday'],
    [47 * H + 59 * MIN, 'Yesterday'],
    [48 * H, '2 days ago'],
    [6 * D + 23 * H, '6 days ago'],
    // A time ahead of the clock (another machine's clock) is not an age.
    [-5 * MIN, 'Just now'],
  ])('%i ms ago reads %s', (ago, text) => {
    expect(formatRelativeTime(NOW - ago, NOW)).toBe(text);
  });

  it('gives the local date from seven days on', () => {
    const t = NOW - 7 * D;
    expect(formatRelativeTime(t, NOW)).toBe(new Date(t).toLocaleDateString());
  });

  it.each([[undefined], [null], [0], [Number.NaN]])('reads Unknown for %s', (t) => {
    expect(formatRelativeTime(t, NOW)).toBe('Unknown');
    expect(formatJobTimestamp(t)).toBe('Unknown');
  });
});

describe('formatJobTimestamp', () => {
  it('shows the date with the time to the second', () => {
    const text = formatJobTimestamp(Date.UTC(2026, 0, 5, 7, 8, 9));
    expect(text).toMatch(/2026/);
    expect(text).toMatch(/\d{2}:\d{2}:\d{2}/);
  });
});

describe('formatDuration', () => {
  it.each([
    [59_999, '59s'],
    [60_000, '1m 00s'],
    [247_000, '4m 07s'],
    [3_600_000, '1h 00m 00s'],
    [3_725_000, '1h 02m 05s'],
    [-5, '0s'],
    [0, '0s'],
  ])('%i ms reads %s', (ms, text) => {
    expect(formatDuration(ms)).toBe(text);
  });
});
