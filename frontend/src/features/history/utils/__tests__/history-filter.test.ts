import { describe, expect, it } from 'vitest';
import {
  categoryChoices,
  dayStats,
  filterAndSort,
  pageSlice,
  rowKeys,
  type HistoryFilters,
  type HistoryInterval,
} from '@/features/history/utils/history-filter';

let nextId = 1;
function row(fields: Partial<HistoryInterval>): HistoryInterval {
  const id = nextId++;
  return {
    id,
    start_time: id * 1000,
    end_time: id * 1000 + 60_000,
    duration_seconds: 60,
    app_name: 'Code',
    window_title: '',
    site_domain: null,
    category: 'Core Work',
    is_idle: false,
    ...fields,
  };
}

const day = [
  row({
    app_name: 'Firefox',
    window_title: 'Release notes (v2.5) — Mozilla Firefox',
    site_domain: 'GitHub.com',
    category: 'Research & Reading',
  }),
  row({ app_name: 'Away / Idle', category: 'Idle', is_idle: true, duration_seconds: 300 }),
  row({ app_name: 'Code', window_title: 'main.cpp - quorlane', duration_seconds: 4 }),
  row({ app_name: 'Slack', window_title: 'ĐẶNG Văn — general', category: 'Communication' }),
  row({ app_name: 'Terminal', window_title: ' build ok', category: 'Core Work', duration_seconds: 1 }),
  row({ app_name: 'Code', window_title: 'a.*b [x]', category: 'Core Work' }),
];
const none: HistoryFilters = { search: '', category: 'all', status: 'all', hideShort: false };
const names = (rows: HistoryInterval[]) => rows.map((r) => `${r.app_name}:${r.window_title}`);

describe('filterAndSort', () => {
  it.each([
    { name: 'nothing filtered, newest first', filters: none, want: [5, 4, 3, 2, 1, 0] },
    { name: 'hide short drops 1 to 4 second rows', filters: { ...none, hideShort: true }, want: [5, 3, 1, 0] },
    { name: 'a search of blanks filters nothing', filters: { ...none, search: '   ' }, want: [5, 4, 3, 2, 1, 0] },
    { name: 'a leading blank is part of the search', filters: { ...none, search: ' build' }, want: [4] },
    { name: 'search ignores letter case in titles', filters: { ...none, search: 'MAIN.CPP' }, want: [2] },
    { name: 'search reaches the domain', filters: { ...none, search: 'github' }, want: [0] },
    { name: 'search lower-cases beyond ASCII', filters: { ...none, search: 'đặng' }, want: [3] },
    { name: 'an idle row is found by its stored name', filters: { ...none, search: 'away / idle' }, want: [1] },
    { name: 'pattern characters are plain text', filters: { ...none, search: '.*b [' }, want: [5] },
    { name: 'a pattern that is not a substring finds nothing', filters: { ...none, search: 'a.*x' }, want: [] },
    { name: 'an unbalanced bracket is no error', filters: { ...none, search: '(v2.5' }, want: [0] },
    { name: 'status active', filters: { ...none, status: 'active' as const }, want: [5, 4, 3, 2, 0] },
    { name: 'status idle', filters: { ...none, status: 'idle' as const }, want: [1] },
    { name: 'one category', filters: { ...none, category: 'Core Work' }, want: [5, 4, 2] },
    {
      name: 'filters combine',
      filters: { search: 'code', category: 'Core Work', status: 'active' as const, hideShort: true },
      want: [5],
    },
  ])('$name', ({ filters, want }) => {
    expect(names(filterAndSort(day, filters))).toEqual(names(want.map((i) => day[i])));
  });

  it('a refreshed list is searched in its own texts, one search after another', () => {
    const search = (rows: HistoryInterval[], text: string) => names(filterAndSort(rows, { ...none, search: text }));
    expect(search(day, 'release')).toEqual(['Firefox:Release notes (v2.5) — Mozilla Firefox']);
    const refreshed = day.map((r, i) =>
      i === 0 ? { ...r, window_title: 'Draft — Mozilla Firefox', site_domain: null } : r,
    );
    expect(search(refreshed, 'release')).toEqual([]);
    expect(search(refreshed, 'draft')).toEqual(['Firefox:Draft — Mozilla Firefox']);
    expect(search(day, 'github')).toEqual(['Firefox:Release notes (v2.5) — Mozilla Firefox']);
  });
});

describe('day statistics', () => {
  it('count every interval whatever the filters', () => {
    expect(dayStats(day)).toEqual({
      totalCount: 6,
      activeSec: 60 + 4 + 60 + 1 + 60,
      activeCount: 5,
      idleSec: 300,
      idleCount: 1,
    });
    expect(dayStats([])).toEqual({ totalCount: 0, activeSec: 0, activeCount: 0, idleSec: 0, idleCount: 0 });
  });

  it('offer the categories of the day in code-unit order', () => {
    expect(categoryChoices(day)).toEqual(['Communication', 'Core Work', 'Idle', 'Research & Reading']);
  });
});

describe('rowKeys', () => {
  it('keep a row when the live entry is stored under its id, and tell every row apart', () => {
    const at = (id: number, device: string, start: number) => row({ id, device_name: device, start_time: start });
    const live = [at(0, 'desk', 5000), at(7, 'desk', 1000)];
    const stored = [at(0, 'desk', 9000), at(8, 'desk', 5000), at(7, 'desk', 1000)];
    expect(rowKeys(stored).slice(1)).toEqual(rowKeys(live));
    const shared = [at(1, 'desk', 1000), at(2, 'laptop', 1000), at(3, 'desk', 1000), at(4, 'desk', 1000)];
    expect(new Set(rowKeys(shared)).size).toBe(4);
  });
});

describe('pageSlice', () => {
  it.each([
    { length: 0, size: 15, page: 1, want: { page: 1, pageCount: 1, from: 0, to: 0 } },
    { length: 120, size: 15, page: 1, want: { page: 1, pageCount: 8, from: 0, to: 15 } },
    { length: 120, size: 15, page: 8, want: { page: 8, pageCount: 8, from: 105, to: 120 } },
    { length: 121, size: 15, page: 9, want: { page: 9, pageCount: 9, from: 120, to: 121 } },
    { length: 40, size: 15, page: 7, want: { page: 3, pageCount: 3, from: 30, to: 40 } },
    { length: 3000, size: 1000, page: 3, want: { page: 3, pageCount: 3, from: 2000, to: 3000 } },
  ])('$length rows, $size a page, page $page', ({ length, size, page, want }) => {
    expect(pageSlice(length, size, page)).toEqual(want);
  });
});
