import { useMemo } from 'react';
import { CategoryCard } from '@/components/day-charts/category-card';
import { DayTimeline } from '@/components/day-charts/day-timeline';
import { HourlyChart } from '@/components/day-charts/hourly-chart';
import { DayHeader } from '@/components/day-nav/day-header';
import { GoalRow } from '@/features/dashboard/components/goal-row';
import { KeyFigures } from '@/features/dashboard/components/key-figures';
import { TopAppsCard, WebActivityCard } from '@/features/dashboard/components/top-lists';
import { targetHoursFrom } from '@/features/dashboard/utils/daily-goal';
import { useProfile } from '@/lib/api/get-profile';
import { dayType } from '@/lib/day-rules';
import type { ActivityInterval, DashboardSummary } from '@/types/ipc';

export interface DashboardViewProps {
  summary: DashboardSummary | undefined;
  timelineIntervals: ActivityInterval[];
  selectedDate: Date;
  dayStartMs: number;
  dayEndMs: number;
  isToday: boolean;
  isTodayChosen: boolean;
  isEarliestDay?: boolean;
  onPrevDay: () => void;
  onNextDay: () => void;
  onSetToday: () => void;
}

// One local day summed up: the day card with its goal, key figures, the timeline, the hourly
// chart, the top lists and the categories.
export function DashboardView(props: DashboardViewProps) {
  const { summary } = props;
  // The default target stands until the profile answers, and when it fails.
  const targetHours = targetHoursFrom(useProfile().data?.daily_target_hours);

  const type = useMemo(() => {
    if (!summary) return null;
    return dayType(Object.fromEntries(summary.top_categories.map((c) => [c.category, c.total_seconds])));
  }, [summary]);

  return (
    <div className="flex flex-col gap-4" data-testid="dashboard">
      <DayHeader
        selectedDate={props.selectedDate}
        isToday={props.isToday}
        isTodayChosen={props.isTodayChosen}
        isEarliestDay={props.isEarliestDay ?? false}
        dayType={type}
        subtitleKey="dayAnalysisSubtitle"
        onPrevDay={props.onPrevDay}
        onNextDay={props.onNextDay}
        onSetToday={props.onSetToday}
      >
        <GoalRow activeSeconds={summary?.total_active_seconds ?? 0} targetHours={targetHours} />
      </DayHeader>
      <KeyFigures summary={summary} />
      <DayTimeline intervals={props.timelineIntervals} dayStartMs={props.dayStartMs} dayEndMs={props.dayEndMs} />
      {summary && <HourlyChart hourly={summary.hourly} />}
      <div className="grid grid-cols-1 items-stretch gap-4 lg:grid-cols-2">
        <TopAppsCard apps={summary?.top_apps ?? []} totalActiveSeconds={summary?.total_active_seconds ?? 0} />
        <WebActivityCard sites={summary?.top_websites ?? []} />
      </div>
      {summary && <CategoryCard categories={summary.top_categories} />}
    </div>
  );
}
