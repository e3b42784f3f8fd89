import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { addLocalDays, endOfLocalDay, isSameLocalDay, localMidnight, usShortDate, utcDateText } from '@/lib/dates';

// Local days are taken in a zone with a daylight-saving change, pinned for the whole file.
beforeAll(() => {
  vi.stubEnv('TZ', 'Europe/Berlin');
});
afterAll(() => {
  vi.unstubAllEnvs();
});

describe('local days', () => {
  it('steps over the 23-hour day of the spring change as one day', () => {
    const saturday = new Date(2026, 2, 28);
    const sunday = addLocalDays(saturday, 1);
    const monday = addLocalDays(sunday, 1);
    expect([sunday.getDate(), sunday.getHours()]).toEqual([29, 0]);
    expect(monday.getTime() - sunday.getTime()).toBe(23 * 3600 * 1000);
    expect(endOfLocalDay(sunday).getTime() - sunday.getTime()).toBe(23 * 3600 * 1000 - 1);
  });

  it('steps back over the 25-hour autumn day and across a year', () => {
    const monday = new Date(2026, 9, 26);
    expect(addLocalDays(monday, -1).getTime()).toBe(monday.getTime() - 25 * 3600 * 1000);
    expect(addLocalDays(new Date(2026, 0, 1), -1)).toEqual(new Date(2025, 11, 31));
  });

  it('takes midnight and compares days on the local calendar', () => {
    const late = new Date(2026, 0, 5, 23, 59, 59, 999);
    expect(localMidnight(late)).toEqual(new Date(2026, 0, 5));
    expect(isSameLocalDay(late, new Date(2026, 0, 5))).toBe(true);
    expect(isSameLocalDay(late, new Date(2026, 0, 6))).toBe(false);
  });

  it.each([
    // Half past midnight in Berlin is still the previous day in UTC.
    [0, 30, '2026-03-03'],
    [1, 0, '2026-03-04'],
  ])('writes the UTC date of 4 March at %s:%s local time as %s', (hour, minute, text) => {
    expect(utcDateText(new Date(2026, 2, 4, hour, minute))).toBe(text);
  });

  it('writes the day card date in US English', () => {
    expect(usShortDate(new Date(2026, 0, 5))).toBe('Mon, Jan 5, 2026');
  });
});
