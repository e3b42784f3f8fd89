import { describe, expect, it } from 'vitest';
import { formatDurationLong, formatDurationShort, formatTimeOfDay } from '@/lib/format';

describe('duration forms', () => {
  it.each([
    [0, '0s', '0s'],
    [42, '42s', '42s'],
    [59.9, '59s', '59s'],
    [60, '1m 0s', '1m'],
    [309, '5m 9s', '5m'],
    [3600, '1h 0m 0s', '1h 0m'],
    [3661, '1h 1m 1s', '1h 1m'],
    [3909, '1h 5m 9s', '1h 5m'],
    [90061, '25h 1m 1s', '25h 1m'],
  ])('%s seconds read %s and %s', (seconds, long, short) => {
    expect(formatDurationLong(seconds)).toBe(long);
    expect(formatDurationShort(seconds)).toBe(short);
  });
});

describe('time of day', () => {
  it.each([Date.UTC(2025, 5, 4, 0, 0, 0), Date.UTC(2025, 5, 4, 9, 5, 7), Date.UTC(2025, 5, 4, 23, 59, 59)])(
    '%s reads as the locale time with seconds, call after call',
    (ms) => {
      const want = new Date(ms).toLocaleTimeString(undefined, {
        hour: '2-digit',
        minute: '2-digit',
        second: '2-digit',
      });
      expect([formatTimeOfDay(ms), formatTimeOfDay(ms)]).toEqual([want, want]);
    },
  );
});
