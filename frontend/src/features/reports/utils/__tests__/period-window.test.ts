import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  addMonths,
  anchorForPeriod,
  isCurrentPeriod,
  isPreviousDisabled,
  nextAnchor,
  periodTitleDates,
  periodWindow,
  previousAnchor,
} from '@/features/reports/utils/period-window';

function inZone(zone: string) {
  vi.stubEnv('TZ', zone);
}
afterEach(() => inZone('UTC'));

// Dates built inside a table are built in the zone of the file's start (UTC); tests that change
// the zone build their dates after changing it.
inZone('UTC');
const local = (y: number, m: number, d: number, h = 12, min = 0) => new Date(y, m - 1, d, h, min);
const hoursOf = (day: { start_ms: number; end_ms: number }) => (day.end_ms + 1 - day.start_ms) / 3_600_000;

describe('periodWindow: weeks', () => {
  it.each([
    { anchor: [2025, 6, 2], name: 'a Monday starts its own week' },
    { anchor: [2025, 6, 5], name: 'a Thursday' },
    { anchor: [2025, 6, 8], name: 'a Sunday belongs to the week of the Monday before' },
  ])('$name', ({ anchor }) => {
    inZone('UTC');
    const window = periodWindow('week', local(anchor[0], anchor[1], anchor[2]));
    expect(window.days.map((d) => d.day_label)).toEqual([
      'Mon (2/6)',
      'Tue (3/6)',
      'Wed (4/6)',
      'Thu (5/6)',
      'Fri (6/6)',
      'Sat (7/6)',
      'Sun (8/6)',
    ]);
    expect(window.days[0].date_str).toBe('2025-06-02');
    expect(window.startMs).toBe(Date.UTC(2025, 5, 2));
    expect(window.endMs).toBe(Date.UTC(2025, 5, 8, 23, 59, 59, 999));
    expect(window.key).toBe(`week_${window.startMs}_${window.endMs}`);
    expect(periodTitleDates(window, local(2025, 6, 5))).toBe('(Jun 2 – Jun 8, 2025)');
  });

  it.each([
    { zone: 'Europe/Berlin', anchor: [2025, 3, 30], changeDay: 6, hours: 23, name: 'spring forward' },
    { zone: 'Europe/Berlin', anchor: [2025, 10, 26], changeDay: 6, hours: 25, name: 'fall back' },
    { zone: 'America/New_York', anchor: [2025, 3, 9], changeDay: 6, hours: 23, name: 'US spring forward' },
  ])(
    'a week with a daylight-saving change ($zone, $name) keeps seven local days',
    ({ zone, anchor, changeDay, hours }) => {
      inZone(zone);
      const window = periodWindow('week', local(anchor[0], anchor[1], anchor[2]));
      expect(window.days).toHaveLength(7);
      window.days.forEach((day, i) => {
        const start = new Date(day.start_ms);
        const end = new Date(day.end_ms);
        expect([start.getHours(), start.getMinutes(), start.getSeconds(), start.getMilliseconds()]).toEqual([
          0, 0, 0, 0,
        ]);
        expect([end.getHours(), end.getMinutes(), end.getSeconds(), end.getMilliseconds()]).toEqual([23, 59, 59, 999]);
        expect(hoursOf(day)).toBe(i === changeDay ? hours : 24);
        if (i > 0) expect(day.start_ms).toBe(window.days[i - 1].end_ms + 1);
      });
    },
  );
});

describe('periodWindow: months', () => {
  it.each([
    { y: 2024, m: 2, days: 29, title: 'February 2024' },
    { y: 2023, m: 2, days: 28, title: 'February 2023' },
    { y: 2000, m: 2, days: 29, title: 'February 2000' },
    { y: 1900, m: 2, days: 28, title: 'February 1900' },
    { y: 2025, m: 6, days: 30, title: 'June 2025' },
    { y: 2025, m: 12, days: 31, title: 'December 2025' },
  ])('$title has $days days labelled 1 to $days', ({ y, m, days, title }) => {
    inZone('Europe/Berlin');
    const anchor = local(y, m, 15);
    const window = periodWindow('month', anchor);
    expect(window.days.map((d) => d.day_label)).toEqual(Array.from({ length: days }, (_, i) => String(i + 1)));
    expect(window.days[days - 1].date_str).toBe(`${y}-${String(m).padStart(2, '0')}-${days}`);
    expect(new Date(window.startMs)).toEqual(new Date(y, m - 1, 1));
    expect(new Date(window.endMs)).toEqual(new Date(y, m - 1, days, 23, 59, 59, 999));
    expect(periodTitleDates(window, anchor)).toBe(title);
  });

  it('a Berlin March spans 31 local days and one hour less than 31 × 24 hours', () => {
    inZone('Europe/Berlin');
    const window = periodWindow('month', local(2025, 3, 1));
    expect(window.days).toHaveLength(31);
    expect((window.endMs + 1 - window.startMs) / 3_600_000).toBe(31 * 24 - 1);
  });
});

describe('moving the anchor', () => {
  it.each([
    { from: [2025, 1, 31], months: 1, to: [2025, 2, 28] },
    { from: [2024, 1, 31], months: 1, to: [2024, 2, 29] },
    { from: [2025, 3, 31], months: -1, to: [2025, 2, 28] },
    { from: [2025, 5, 31], months: 1, to: [2025, 6, 30] },
    { from: [2025, 12, 31], months: 1, to: [2026, 1, 31] },
    { from: [2025, 1, 31], months: -1, to: [2024, 12, 31] },
    { from: [2025, 7, 15], months: -1, to: [2025, 6, 15] },
  ])('a month step from $from by $months lands on $to', ({ from, months, to }) => {
    inZone('Europe/Berlin');
    const moved = addMonths(local(from[0], from[1], from[2], 9, 30), months);
    expect([moved.getFullYear(), moved.getMonth() + 1, moved.getDate(), moved.getHours(), moved.getMinutes()]).toEqual([
      ...to,
      9,
      30,
    ]);
  });

  it('steps back a week, but never before the first recorded time', () => {
    inZone('UTC');
    const earliest = local(2025, 6, 4, 8).getTime();
    expect(previousAnchor('week', local(2025, 6, 20), earliest)).toEqual(local(2025, 6, 13));
    expect(previousAnchor('week', local(2025, 6, 10), earliest)).toEqual(new Date(earliest));
    expect(previousAnchor('week', local(2025, 6, 10), null)).toEqual(local(2025, 6, 3));
  });

  it('steps back a month, but never into a month before the first recorded one', () => {
    inZone('UTC');
    const earliest = local(2025, 5, 20, 8).getTime();
    expect(previousAnchor('month', local(2025, 6, 30), earliest)).toEqual(local(2025, 5, 30));
    expect(previousAnchor('month', local(2025, 5, 31), earliest)).toEqual(new Date(earliest));
  });

  it('steps forward but never past now', () => {
    inZone('UTC');
    const now = local(2025, 6, 18, 15);
    expect(nextAnchor('week', local(2025, 6, 4), now)).toEqual(local(2025, 6, 11));
    expect(nextAnchor('week', local(2025, 6, 14), now)).toEqual(now);
    expect(nextAnchor('month', local(2025, 5, 31), now)).toEqual(now);
    expect(nextAnchor('month', local(2025, 4, 30), now)).toEqual(local(2025, 5, 30));
  });

  it.each([
    {
      name: 'an anchor before the first record moves to it',
      period: 'week' as const,
      anchor: local(2025, 3, 10),
      earliest: local(2025, 3, 20, 9).getTime(),
      want: local(2025, 3, 20, 9),
    },
    {
      name: 'a future anchor comes back to now',
      period: 'month' as const,
      anchor: local(2025, 9, 10),
      earliest: local(2025, 1, 1).getTime(),
      want: local(2025, 6, 18, 15),
    },
    {
      name: 'an anchor inside the recorded time stays',
      period: 'week' as const,
      anchor: local(2025, 4, 10),
      earliest: local(2025, 3, 20, 9).getTime(),
      want: local(2025, 4, 10),
    },
    {
      name: 'without a first record nothing moves',
      period: 'week' as const,
      anchor: local(2025, 9, 10),
      earliest: null,
      want: local(2025, 9, 10),
    },
  ])('switching period: $name', ({ period, anchor, earliest, want }) => {
    inZone('UTC');
    expect(anchorForPeriod(period, anchor, local(2025, 6, 18, 15), earliest)).toEqual(want);
  });
});

describe('the shown period', () => {
  it.each([
    { period: 'week' as const, anchor: local(2025, 6, 16, 0, 0), now: local(2025, 6, 22, 23, 59), want: true },
    { period: 'week' as const, anchor: local(2025, 6, 15), now: local(2025, 6, 16), want: false },
    { period: 'month' as const, anchor: local(2025, 6, 1), now: local(2025, 6, 30, 23), want: true },
    { period: 'month' as const, anchor: local(2024, 6, 1), now: local(2025, 6, 30), want: false },
  ])('$period of $anchor is current at $now: $want', ({ period, anchor, now, want }) => {
    inZone('UTC');
    expect(isCurrentPeriod(period, anchor, now)).toBe(want);
  });

  it.each([
    { period: 'week' as const, anchor: local(2025, 6, 5), earliest: null, want: false },
    { period: 'week' as const, anchor: local(2025, 6, 5), earliest: local(2025, 6, 4, 8).getTime(), want: true },
    { period: 'week' as const, anchor: local(2025, 6, 5), earliest: local(2025, 6, 2, 0).getTime(), want: true },
    { period: 'week' as const, anchor: local(2025, 6, 12), earliest: local(2025, 6, 4, 8).getTime(), want: false },
    { period: 'month' as const, anchor: local(2025, 6, 1), earliest: local(2025, 6, 28).getTime(), want: true },
    { period: 'month' as const, anchor: local(2025, 7, 1), earliest: local(2025, 6, 28).getTime(), want: false },
    { period: 'month' as const, anchor: local(2025, 1, 1), earliest: local(2024, 12, 28).getTime(), want: false },
  ])(
    'previous stops for $period of $anchor with first record $earliest: $want',
    ({ period, anchor, earliest, want }) => {
      inZone('UTC');
      expect(isPreviousDisabled(period, anchor, earliest)).toBe(want);
    },
  );
});
