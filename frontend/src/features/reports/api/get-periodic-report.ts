// The periodic report of a week or month, as `get_periodic_report` answers it.
import { invoke } from '@/lib/ipc';
import type { DayRange } from '@/features/reports/utils/period-window';

export interface ReportAppStat {
  name: string;
  category: string;
  total_seconds: number;
  percentage: number;
  session_count?: number;
}

export interface ReportWebsiteStat {
  domain: string;
  total_seconds: number;
  percentage: number;
}

export interface ReportCategoryStat {
  category: string;
  total_seconds: number;
  percentage?: number;
  color?: string;
}

export interface ReportSummary {
  total_active_seconds: number;
  total_idle_seconds: number;
  productive_percentage: number;
  context_switches_count: number;
  context_switching_rate: number;
  top_apps: ReportAppStat[];
  top_categories: ReportCategoryStat[];
  top_websites: ReportWebsiteStat[];
}

export interface DailyStat {
  date_str: string;
  day_label: string;
  start_ms: number;
  end_ms: number;
  active_seconds: number;
  idle_seconds: number;
  top_app: string | null;
  categories: Record<string, number>;
  longest_core_work_streak_seconds: number;
  context_switches_count: number;
  context_switching_rate: number;
}

export interface PeriodicReport {
  start_ms: number;
  end_ms: number;
  summary: ReportSummary;
  daily_stats: DailyStat[];
  daily_average_active_seconds: number;
  peak_day_label: string | null;
  peak_day_active_seconds: number;
}

export function getPeriodicReport(
  startMs: number,
  endMs: number,
  days: DayRange[],
): Promise<PeriodicReport> {
  return invoke<PeriodicReport>('get_periodic_report', { startMs, endMs, days });
}
