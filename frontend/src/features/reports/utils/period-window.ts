// The week (Monday to Sunday) or month a report covers, built from local midnights so that a day
// of 23 or 25 hours is still one day, and the moves of the anchor date between periods.
import type { DayRange } from '@/types/ipc';

export type Period = 'week' | 'month';

export interface PeriodWindow {
  period: Period;
  startMs: number;
  endMs: number;
  days: DayRange[];
  // The text the report cache files this window under.
  key: string;
}

const weekdays = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'];

const two = (n: number) => String(n).padStart(2, '0');

function localDateText(d: Date): string {
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
}

function dayStart(year: number, month: number, day: number): Date {
  return new Date(year, month, day, 0, 0, 0, 0);
}

function dayEnd(year: number, month: number, day: number): Date {
  return new Date(year, month, day, 23, 59, 59, 999);
}

// The Monday of the week that holds `anchor`, at local midnight.
export function weekStart(anchor: Date): Date {
  const weekday = anchor.getDay();
  const offset = weekday === 0 ? -6 : 1 - weekday;
  return dayStart(anchor.getFullYear(), anchor.getMonth(), anchor.getDate() + offset);
}

export function daysInMonth(year: number, month: number): number {
  return new Date(year, month + 1, 0).getDate();
}

function dayRange(year: number, month: number, day: number, label: string): DayRange {
  const start = dayStart(year, month, day);
  return {
    date_str: localDateText(start),
    day_label: label,
    start_ms: start.getTime(),
    end_ms: dayEnd(year, month, day).getTime(),
  };
}

export function cacheKey(period: Period, startMs: number, endMs: number): string {
  return `${period}_${startMs}_${endMs}`;
}

export function periodWindow(period: Period, anchor: Date): PeriodWindow {
  const days: DayRange[] = [];
  if (period === 'week') {
    const monday = weekStart(anchor);
    for (let i = 0; i < 7; i++) {
      const d = new Date(monday.getFullYear(), monday.getMonth(), monday.getDate() + i);
      const label = `${weekdays[i]} (${d.getDate()}/${d.getMonth() + 1})`;
      days.push(dayRange(d.getFullYear(), d.getMonth(), d.getDate(), label));
    }
  } else {
    const year = anchor.getFullYear();
    const month = anchor.getMonth();
    for (let day = 1; day <= daysInMonth(year, month); day++) {
      days.push(dayRange(year, month, day, String(day)));
    }
  }
  const startMs = days[0].start_ms;
  const endMs = days[days.length - 1].end_ms;
  return { period, startMs, endMs, days, key: cacheKey(period, startMs, endMs) };
}

export function isCurrentPeriod(period: Period, anchor: Date, now: Date): boolean {
  if (period === 'week') return weekStart(anchor).getTime() === weekStart(now).getTime();
  return anchor.getFullYear() === now.getFullYear() && anchor.getMonth() === now.getMonth();
}

function monthIndex(d: Date): number {
  return d.getFullYear() * 12 + d.getMonth();
}

// Whether the previous button stops: the shown period already holds the first recorded time.
export function isPreviousDisabled(period: Period, anchor: Date, earliestMs: number | null): boolean {
  if (earliestMs === null) return false;
  if (period === 'week') return weekStart(anchor).getTime() <= earliestMs;
  return monthIndex(anchor) <= monthIndex(new Date(earliestMs));
}

// `anchor` moved by `months` calendar months, its day clamped to the target month's last day so
// that a step from the 31st never skips a month. The time of day is kept.
export function addMonths(anchor: Date, months: number): Date {
  const target = new Date(anchor.getFullYear(), anchor.getMonth() + months, 1);
  const day = Math.min(anchor.getDate(), daysInMonth(target.getFullYear(), target.getMonth()));
  return new Date(
    target.getFullYear(),
    target.getMonth(),
    day,
    anchor.getHours(),
    anchor.getMinutes(),
    anchor.getSeconds(),
    anchor.getMilliseconds(),
  );
}

// `anchor` moved by `days` calendar days, keeping the time of day.
export function addDays(anchor: Date, days: number): Date {
  return new Date(
    anchor.getFullYear(),
    anchor.getMonth(),
    anchor.getDate() + days,
    anchor.getHours(),
    anchor.getMinutes(),
    anchor.getSeconds(),
    anchor.getMilliseconds(),
  );
}

export function previousAnchor(period: Period, anchor: Date, earliestMs: number | null): Date {
  if (period === 'week') {
    const moved = addDays(anchor, -7);
    return earliestMs !== null && moved.getTime() < earliestMs ? new Date(earliestMs) : moved;
  }
  const moved = addMonths(anchor, -1);
  if (earliestMs !== null && monthIndex(moved) < monthIndex(new Date(earliestMs))) {
    return new Date(earliestMs);
  }
  return moved;
}

export function nextAnchor(period: Period, anchor: Date, now: Date): Date {
  const moved = period === 'week' ? addDays(anchor, 7) : addMonths(anchor, 1);
  return moved.getTime() > now.getTime() ? new Date(now.getTime()) : moved;
}

// The anchor after switching to `period`: never in the future, and never in a period that ends
// before the first recorded time.
export function anchorForPeriod(period: Period, anchor: Date, now: Date, earliestMs: number | null): Date {
  if (earliestMs === null) return anchor;
  let moved = anchor.getTime() > now.getTime() ? new Date(now.getTime()) : anchor;
  const window = periodWindow(period, moved);
  if (window.endMs < earliestMs || moved.getTime() < earliestMs) moved = new Date(earliestMs);
  return moved;
}

// Built per call: a formatter fixes the time zone it was made in.
function usDate(d: Date, options: Intl.DateTimeFormatOptions): string {
  return new Intl.DateTimeFormat('en-US', options).format(d);
}

// The dates of the title, in US English whatever the interface language: "(Jun 2 – Jun 8, 2025)"
// after the week tab's name, or "June 2025".
export function periodTitleDates(window: PeriodWindow, anchor: Date): string {
  if (window.period === 'month') return usDate(anchor, { month: 'long', year: 'numeric' });
  const first = new Date(window.days[0].start_ms);
  const last = new Date(window.days[window.days.length - 1].start_ms);
  const lastText = usDate(last, { month: 'short', day: 'numeric', year: 'numeric' });
  return `(${usDate(first, { month: 'short', day: 'numeric' })} – ${lastText})`;
}

// The whole title of `window`: the week tab's name `weekWord` before a week's dates, a month's
// name alone.
export function periodTitle(window: PeriodWindow, weekWord: string): string {
  const dates = periodTitleDates(window, new Date(window.startMs));
  return window.period === 'week' ? `${weekWord} ${dates}` : dates;
}
