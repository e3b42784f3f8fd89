// What the dashboard and the activity history receive of the day. The date, its "today" mark and
// the window the timeline is drawn in are those of the figures shown (the chosen day until the
// first reply), so that a day still loading never puts its date above another day's figures; the
// old day stays whole until the new one comes. The day navigation works on the chosen day.
import { useMemo } from 'react';
import type { ShownDay } from '@/app/shell/use-dashboard-data';
import type { DayWindow } from '@/app/shell/use-day-window';
import type { ShellViewProps } from '@/app/view-props';
import { isSameLocalDay } from '@/lib/dates';

export type DayViewProps = Pick<
  ShellViewProps,
  | 'selectedDate'
  | 'dayStartMs'
  | 'dayEndMs'
  | 'isToday'
  | 'isEarliestDay'
  | 'isTodayChosen'
  | 'onPrevDay'
  | 'onNextDay'
  | 'onSetToday'
>;

export function useShownDay(chosen: DayWindow, shown: ShownDay | undefined): DayViewProps {
  const dayStartMs = shown?.dayStartMs ?? chosen.dayStartMs;
  const dayEndMs = shown?.dayEndMs ?? chosen.dayEndMs;
  const selectedDate = useMemo(() => new Date(dayStartMs), [dayStartMs]);
  const isToday = isSameLocalDay(selectedDate, new Date());
  const { isEarliestDay, isToday: isTodayChosen, onPrevDay, onNextDay, onSetToday } = chosen;
  return useMemo(
    () => ({
      selectedDate,
      dayStartMs,
      dayEndMs,
      isToday,
      isEarliestDay,
      isTodayChosen,
      onPrevDay,
      onNextDay,
      onSetToday,
    }),
    [selectedDate, dayStartMs, dayEndMs, isToday, isEarliestDay, isTodayChosen, onPrevDay, onNextDay, onSetToday],
  );
}
