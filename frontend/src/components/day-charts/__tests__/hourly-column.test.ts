import { describe, expect, it } from 'vitest';
import { barHeightPct, hourColumn, hourRangeLabel, type HourEntry } from '@/components/day-charts/hourly-column';

describe('hourColumn', () => {
  it.each([
    {
      name: 'an hour with older category names and Core Work is full height, all Core Work',
      entry: { hour: 9, active_seconds: 3600, categories: { Development: 3000, 'Core Work': 600 } },
      height: 100,
      segments: [{ category: 'Core Work', seconds: 600, sharePct: 100 }],
      plain: false,
    },
    {
      name: 'only an older name: a plain bar, no segment',
      entry: { hour: 10, active_seconds: 1800, categories: { Development: 1800 } },
      height: 50,
      segments: [],
      plain: true,
    },
    {
      name: 'Gaming gets its segment, under the categories listed before it',
      entry: { hour: 21, active_seconds: 2400, categories: { Gaming: 1200, 'Core Work': 1200 } },
      height: (2400 / 3600) * 100,
      segments: [
        { category: 'Core Work', seconds: 1200, sharePct: 50 },
        { category: 'Gaming', seconds: 1200, sharePct: 50 },
      ],
      plain: false,
    },
    {
      name: '30 seconds still show a 5 % bar',
      entry: { hour: 7, active_seconds: 30, categories: { Other: 30 } },
      height: 5,
      segments: [{ category: 'Other', seconds: 30, sharePct: 100 }],
      plain: false,
    },
    {
      name: 'more than an hour is capped at full height',
      entry: { hour: 7, active_seconds: 3700, categories: {} },
      height: 100,
      segments: [],
      plain: true,
    },
    {
      name: 'an empty hour draws only the placeholder',
      entry: { hour: 3, active_seconds: 0, categories: { Idle: 600 } },
      height: 0,
      segments: [],
      plain: false,
    },
    {
      name: 'a missing category map counts as empty',
      entry: { hour: 3, active_seconds: 600, categories: null },
      height: (600 / 3600) * 100,
      segments: [],
      plain: true,
    },
  ])('$name', ({ entry, height, segments, plain }) => {
    const column = hourColumn(entry as HourEntry);
    expect(column.heightPct).toBeCloseTo(height, 9);
    expect(column.segments).toEqual(segments);
    expect(column.plain).toBe(plain);
  });

  it.each([
    [0, 3600, 0],
    [-5, 3600, 0],
    [1, 7200, 5],
    [3600, 7200, 50],
    [9000, 7200, 100],
  ])('bar height of %s s against %s s is %s %%', (seconds, scale, want) => {
    expect(barHeightPct(seconds, scale)).toBe(want);
  });

  it.each([
    [0, '00:00 – 01:00'],
    [9, '09:00 – 10:00'],
    [23, '23:00 – 00:00'],
  ])('hour %s reads %s', (hour, want) => {
    expect(hourRangeLabel(hour)).toBe(want);
  });
});
