import { describe, expect, it } from 'vitest';
import { goalProgress, targetHoursFrom } from '@/features/dashboard/utils/daily-goal';

describe('goalProgress', () => {
  it.each([
    { name: '5 h of 6 h is 83 %', active: 5 * 3600, hours: 6, want: { percent: 83, reached: false } },
    { name: 'exactly the target is reached', active: 6 * 3600, hours: 6, want: { percent: 100, reached: true } },
    { name: 'above the target stays at 100 %', active: 9 * 3600, hours: 6, want: { percent: 100, reached: true } },
    { name: 'a fractional target', active: 3600, hours: 7.5, want: { percent: 13, reached: false } },
    { name: 'nothing yet', active: 0, hours: 6, want: { percent: 0, reached: false } },
    { name: 'a tiny target never divides by zero', active: 0, hours: 0, want: { percent: 0, reached: false } },
  ])('$name', ({ active, hours, want }) => {
    expect(goalProgress(active, hours)).toMatchObject(want);
  });
});

describe('targetHoursFrom', () => {
  it.each([
    [8, 8],
    [7.5, 7.5],
    [0, 6],
    [-2, 6],
    [null, 6],
    [undefined, 6],
    ['8', 6],
    [Number.POSITIVE_INFINITY, 6],
  ])('a profile target of %s gives %s hours', (given, want) => {
    expect(targetHoursFrom(given)).toBe(want);
  });
});
