// Which of the day's intervals the history table shows, in which order, and on which page.
// The search is a plain substring test on lower-cased text: what the user types is never read as
// a pattern.

export interface HistoryInterval {
  id?: number | null;
  device_name?: string | null;
  start_time: number;
  end_time: number;
  duration_seconds: number;
  app_name: string;
  window_title: string;
  site_domain?: string | null;
  category: string;
  is_idle: boolean;
}

export type StatusFilter = 'all' | 'active' | 'idle';

export interface HistoryFilters {
  search: string;
  category: string; // "all" or one category name
  status: StatusFilter;
  hideShort: boolean;
}

export const shortSeconds = 5;
export const pageSizes = [15, 30, 50, 100, 200, 1000] as const;

// The lower-cased texts a search looks in, kept per interval object: a day's list is searched
// again on every keystroke, and its intervals do not change while it is shown.
const searchTexts = new WeakMap<HistoryInterval, string[]>();

function textsOf(interval: HistoryInterval): string[] {
  let texts = searchTexts.get(interval);
  if (!texts) {
    texts = [interval.app_name, interval.window_title, interval.site_domain ?? ''].map((text) => text.toLowerCase());
    searchTexts.set(interval, texts);
  }
  return texts;
}

export function matchesSearch(interval: HistoryInterval, search: string): boolean {
  if (search.trim() === '') return true;
  const needle = search.toLowerCase();
  return textsOf(interval).some((text) => text.includes(needle));
}

export function matchesFilters(interval: HistoryInterval, filters: HistoryFilters): boolean {
  if (filters.hideShort && interval.duration_seconds < shortSeconds) return false;
  if (filters.category !== 'all' && interval.category !== filters.category) return false;
  if (filters.status === 'active' && interval.is_idle) return false;
  if (filters.status === 'idle' && !interval.is_idle) return false;
  return matchesSearch(interval, filters.search);
}

// The shown intervals, newest first.
export function filterAndSort<T extends HistoryInterval>(intervals: readonly T[], filters: HistoryFilters): T[] {
  return intervals.filter((interval) => matchesFilters(interval, filters)).sort((a, b) => b.start_time - a.start_time);
}

// The rows' keys: the device and start of each interval, which a row keeps when the live entry
// (id 0 until it is stored) is stored under an id of its own. So that row stays the same element,
// with its focus, while the entry after it takes the live place. Intervals that share both (from
// imported rows) are told apart by their order.
export function rowKeys(intervals: readonly HistoryInterval[]): string[] {
  const seen = new Map<string, number>();
  return intervals.map((interval) => {
    const key = `${interval.device_name ?? ''}@${interval.start_time}`;
    const repeats = seen.get(key) ?? 0;
    seen.set(key, repeats + 1);
    return repeats === 0 ? key : `${key}#${repeats}`;
  });
}

export interface DayStats {
  totalCount: number;
  activeSec: number;
  activeCount: number;
  idleSec: number;
  idleCount: number;
}

export function dayStats(intervals: readonly HistoryInterval[]): DayStats {
  const stats = { totalCount: intervals.length, activeSec: 0, activeCount: 0, idleSec: 0, idleCount: 0 };
  for (const interval of intervals) {
    if (interval.is_idle) {
      stats.idleSec += interval.duration_seconds;
      stats.idleCount += 1;
    } else {
      stats.activeSec += interval.duration_seconds;
      stats.activeCount += 1;
    }
  }
  return stats;
}

// Seconds of the non-idle intervals per category: the input of the day type.
export function categorySeconds(intervals: readonly HistoryInterval[]): Record<string, number> {
  const seconds: Record<string, number> = {};
  for (const interval of intervals) {
    if (interval.is_idle) continue;
    seconds[interval.category] = (seconds[interval.category] ?? 0) + interval.duration_seconds;
  }
  return seconds;
}

// The categories that occur on the day, in plain code-unit order.
export function categoryChoices(intervals: readonly HistoryInterval[]): string[] {
  return [...new Set(intervals.map((interval) => interval.category))].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
}

export interface PageSlice {
  page: number; // the page actually shown, after clamping
  pageCount: number;
  from: number; // index of the first row, inclusive
  to: number; // index after the last row
}

export function pageSlice(length: number, pageSize: number, requestedPage: number): PageSlice {
  const pageCount = Math.max(1, Math.ceil(length / pageSize));
  const page = Math.min(Math.max(1, requestedPage), pageCount);
  const from = (page - 1) * pageSize;
  return { page, pageCount, from, to: Math.min(from + pageSize, length) };
}
