// The day that the dashboard and the activity history show: following today (and rolling over at
// local midnight) or a chosen earlier day, with the navigation between days.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { addLocalDays, endOfLocalDay, isSameLocalDay, localMidnight } from '@/lib/dates';
import { visibleInterval } from '@/lib/visible-interval';

const rollOverCheckMs = 2000;

export interface DayWindow {
  selectedDate: Date;
  dayStartMs: number;
  dayEndMs: number;
  isToday: boolean;
  isEarliestDay: boolean;
  onPrevDay: () => void;
  onNextDay: () => void;
  onSetToday: () => void;
}

export function useDayWindow(earliestMs: number | null): DayWindow {
  const [selectedDay, setSelectedDay] = useState(() => localMidnight(new Date()));
  const [followToday, setFollowToday] = useState(true);

  // Taken afresh whenever the inputs change, so following today reads the calendar now.
  const selectedDate = useMemo(
    () => (followToday ? localMidnight(new Date()) : selectedDay),
    [followToday, selectedDay],
  );
  const dayStartMs = selectedDate.getTime();
  const dayEndMs = endOfLocalDay(selectedDate).getTime();
  const isToday = isSameLocalDay(selectedDate, new Date());
  const isEarliestDay = !!earliestMs && dayStartMs <= localMidnight(new Date(earliestMs)).getTime();

  useEffect(() => {
    if (!followToday) return;
    // Sets nothing while the day stays: even an unchanged state set can cost the shell a render.
    const check = () => {
      const today = localMidnight(new Date());
      if (today.getTime() !== selectedDay.getTime()) setSelectedDay(today);
    };
    // Hidden, nothing shows the day; the check runs again as the page is shown.
    const stop = visibleInterval(check, rollOverCheckMs, check);
    window.addEventListener('focus', check);
    return () => {
      stop();
      window.removeEventListener('focus', check);
    };
  }, [followToday, selectedDay]);

  const onPrevDay = useCallback(() => {
    setFollowToday(false);
    setSelectedDay(addLocalDays(selectedDate, -1));
  }, [selectedDate]);

  const onNextDay = useCallback(() => {
    const next = addLocalDays(selectedDate, 1);
    const today = localMidnight(new Date());
    if (next.getTime() >= today.getTime()) {
      setFollowToday(true);
      setSelectedDay(today);
    } else {
      setSelectedDay(next);
    }
  }, [selectedDate]);

  const onSetToday = useCallback(() => {
    setFollowToday(true);
    setSelectedDay(localMidnight(new Date()));
  }, []);

  return useMemo(
    () => ({
      selectedDate,
      dayStartMs,
      dayEndMs,
      isToday,
      isEarliestDay,
      onPrevDay,
      onNextDay,
      onSetToday,
    }),
    [selectedDate, dayStartMs, dayEndMs, isToday, isEarliestDay, onPrevDay, onNextDay, onSetToday],
  );
}
