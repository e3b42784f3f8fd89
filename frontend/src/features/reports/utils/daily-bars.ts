// The daily distribution chart of a report: one stacked column per day against a shared scale,
// the peak days, and the numbers of a day's hover card.
import type { DailyStat } from '@/types/ipc';
import { barHeightPct, stackSegments, type HourSegment } from '@/components/day-charts/hourly-column';

const minScaleSeconds = 3600;

export interface DayColumn {
  day: DailyStat;
  heightPct: number;
  segments: HourSegment[];
  plain: boolean;
  isPeak: boolean;
}

export function chartScale(days: readonly DailyStat[]): number {
  return days.reduce((max, day) => Math.max(max, day.active_seconds || 0), minScaleSeconds);
}

// Every day that ties the peak is a peak day; none without a peak.
export function isPeakDay(day: DailyStat, peakSeconds: number): boolean {
  return peakSeconds > 0 && day.active_seconds === peakSeconds;
}

export function dayColumns(days: readonly DailyStat[], peakSeconds: number): DayColumn[] {
  const scale = chartScale(days);
  return days.map((day) => {
    const active = day.active_seconds || 0;
    const segments = stackSegments(day.categories, active);
    return {
      day,
      heightPct: barHeightPct(active, scale),
      segments,
      plain: active > 0 && segments.length === 0,
      isPeak: isPeakDay(day, peakSeconds),
    };
  });
}

export function bestStreak(days: readonly DailyStat[]): number {
  return days.reduce((max, day) => Math.max(max, day.longest_core_work_streak_seconds || 0), 0);
}

// Days with recorded active time: an empty day of the period is listed but not counted, the same
// count the daily average is taken over.
export function activeDayCount(days: readonly DailyStat[]): number {
  return days.filter((day) => (day.active_seconds || 0) > 0).length;
}

// "Across 7 days": the days the period's active time and daily average come from.
export function acrossDaysText(count: number): string {
  return `Across ${count} ${count === 1 ? 'day' : 'days'}`;
}
