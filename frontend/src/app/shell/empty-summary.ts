import type { DashboardSummary } from '@/types/ipc';

// The summary of a day with nothing recorded, shown at once after the data is cleared.
export function emptySummary(): DashboardSummary {
  return {
    total_active_seconds: 0,
    total_idle_seconds: 0,
    productive_percentage: 100,
    longest_core_work_streak_seconds: 0,
    context_switches_count: 0,
    context_switching_rate: 0,
    top_apps: [],
    top_categories: [],
    top_websites: [],
    hourly: Array.from({ length: 24 }, (_, hour) => ({
      hour,
      active_seconds: 0,
      idle_seconds: 0,
      categories: {},
    })),
    total_sessions: 0,
  };
}
