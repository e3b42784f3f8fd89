import { describe, expect, test } from 'vitest';
import {
  dailyVelocity,
  dayShare,
  deepWorkRatio,
  formatDossierDuration,
  formatGoldenHours,
} from '@/features/overview/figures';
import type { LifetimeOverview } from '@/types/ipc';

function overview(active: number, days: number, core: number | null): LifetimeOverview {
  return {
    total_active_seconds: active,
    total_days_tracked: days,
    top_categories: [
      { category: 'Communication', total_seconds: 50, percentage: 0, color: '' },
      ...(core === null ? [] : [{ category: 'Core Work', total_seconds: core, percentage: 0, color: '' }]),
    ],
  } as LifetimeOverview;
}

describe('dossier figures', () => {
  test.each([
    [0, '0m'],
    [45, '0m'],
    [59.9, '0m'],
    [60, '1m'],
    [3599, '59m'],
    [3600, '1h 0m'],
    [3661, '1h 1m'],
    [90_061, '25h 1m'],
  ])('dossier duration of %s s reads %s', (seconds, text) => {
    expect(formatDossierDuration(seconds)).toBe(text);
  });

  test.each([
    ['no active time', overview(0, 0, 100), 0],
    ['no Core Work entry', overview(3600, 1, null), 0],
    ['a third, rounded', overview(3000, 1, 1000), 33],
    ['two thirds, rounded up', overview(3000, 1, 2000), 67],
    ['other categories ignored', overview(100, 1, 100), 100],
  ])('deep work ratio: %s', (_name, o, ratio) => {
    expect(deepWorkRatio(o)).toBe(ratio);
  });

  test.each([
    [overview(0, 0, null), 0],
    [overview(10_000, 3, null), 3333],
    [overview(10, 4, null), 3],
  ])('daily velocity %#', (o, seconds) => {
    expect(dailyVelocity(o)).toBe(seconds);
  });

  test.each([
    [3, 10, 30],
    [1, 3, 33],
    [2, 3, 67],
    [0, 0, 0],
    [2, 0, 200],
  ])('%i of %i days is %i %%', (count, total, share) => {
    expect(dayShare(count, total)).toBe(share);
  });

  test.each([
    [9, 11, '09:00 – 11:00'],
    [21, 23, '21:00 – 23:00'],
    [0, 2, '00:00 – 02:00'],
  ])('golden hours %i to %i', (start, end, text) => {
    expect(formatGoldenHours(start, end)).toBe(text);
  });
});
