import { describe, expect, it } from 'vitest';
import type { DailyStat } from '@/types/ipc';
import {
  acrossDaysText,
  activeDayCount,
  bestStreak,
  chartScale,
  dayColumns,
} from '@/features/reports/utils/daily-bars';

function day(label: string, active: number, categories: Record<string, number> = {}, streak = 0): DailyStat {
  return {
    date_str: '2025-06-02',
    day_label: label,
    start_ms: 0,
    end_ms: 0,
    active_seconds: active,
    idle_seconds: 0,
    top_app: null,
    categories,
    longest_core_work_streak_seconds: streak,
    context_switches_count: 0,
    context_switching_rate: 0,
  };
}

describe('dayColumns', () => {
  it('scales to the busiest day, at least an hour, with every tied peak marked', () => {
    const days = [
      day('Mon', 7200, { 'Core Work': 5400, Gaming: 1800 }),
      day('Tue', 30, { Other: 30 }),
      day('Wed', 0),
      day('Thu', 7200, { Development: 7200, Idle: 600 }),
    ];
    expect(chartScale(days)).toBe(7200);
    const columns = dayColumns(days, 7200);
    expect(columns.map((c) => c.heightPct)).toEqual([100, 5, 0, 100]);
    expect(columns.map((c) => c.isPeak)).toEqual([true, false, false, true]);
    expect(columns[0].segments.map((s) => [s.category, s.sharePct])).toEqual([
      ['Core Work', 75],
      ['Gaming', 25],
    ]);
    expect(columns[3].plain).toBe(true);
    expect(columns[2].plain).toBe(false);
  });

  it('has no peak without a peak day and an hour scale without days', () => {
    expect(chartScale([])).toBe(3600);
    expect(dayColumns([day('Mon', 0)], 0)[0].isPeak).toBe(false);
  });

  it('finds the best streak of the period', () => {
    expect(bestStreak([day('a', 1, {}, 600), day('b', 1, {}, 2400), day('c', 1, {}, 0)])).toBe(2400);
    expect(bestStreak([])).toBe(0);
  });
});

describe('activeDayCount', () => {
  it.each([
    ['a fresh week', [day('Mon', 0), day('Tue', 0), day('Wed', 0)], 0, 'Across 0 days'],
    ['one recorded day among empty ones', [day('Mon', 0), day('Tue', 45), day('Wed', 0)], 1, 'Across 1 day'],
    [
      'idle-only days do not count',
      [{ ...day('Mon', 0), idle_seconds: 600 }, day('Tue', 3600), day('Wed', 7200)],
      2,
      'Across 2 days',
    ],
  ])('%s', (_name, days, count, text) => {
    expect(activeDayCount(days)).toBe(count);
    expect(acrossDaysText(activeDayCount(days))).toBe(text);
  });
});
