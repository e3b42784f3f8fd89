// The shown day's summary and timeline, and the day they belong to. A reply is kept only while the
// window it was asked for (day and device) is still the chosen one, so a slow answer for another
// day never shows; a newly chosen day becomes the shown one only with its reply, so the date the
// views write above the figures is always the figures' own. The timeline is asked for by the
// change key of the last answer, so a refresh carries only the entries after those that stayed
// (the live one, and rows stored since). The parts of a reply that equal what is shown keep their
// objects, so a refresh redraws only what changed.
import { useCallback, useEffect, useRef, useState } from 'react';
import { getDashboardSummary, getDayTimelineChange } from '@/lib/api/shell-data';
import { keepUnchanged } from '@/lib/keep-unchanged';
import { knownFor, mergeTimeline, noTimeline } from '@/app/shell/timeline-merge';
import type { ActivityInterval, DashboardSummary } from '@/types/ipc';
import { reportFailure } from '@/lib/report-failure';

// The local day (its first and last millisecond) of the summary and timeline.
export interface ShownDay {
  dayStartMs: number;
  dayEndMs: number;
}

export interface DashboardData {
  summary: DashboardSummary | undefined;
  timeline: ActivityInterval[];
  // None until the first reply: then nothing of another day is shown.
  shownDay: ShownDay | undefined;
  isLoading: boolean;
  fetchDashboard: (silent: boolean) => Promise<void>;
  replace: (summary: DashboardSummary, timeline: ActivityInterval[]) => void;
}

export function useDashboardData(dayStartMs: number, dayEndMs: number, selectedDevice: string): DashboardData {
  const [summary, setSummary] = useState<DashboardSummary>();
  const [timeline, setTimeline] = useState<ActivityInterval[]>([]);
  const [shownDay, setShownDay] = useState<ShownDay>();
  const [isLoading, setIsLoading] = useState(false);
  const windowKey = `${dayStartMs}|${dayEndMs}|${selectedDevice}`;
  const current = useRef({ windowKey, dayStartMs, dayEndMs, selectedDevice });
  // The shown list with its key; replies merge into the one their question was asked from, so
  // overlapping fetches each build a whole list, and the last reply sets it.
  const known = useRef(noTimeline);

  useEffect(() => {
    current.current = { windowKey, dayStartMs, dayEndMs, selectedDevice };
  }, [windowKey, dayStartMs, dayEndMs, selectedDevice]);

  const fetchDashboard = useCallback(async (silent: boolean) => {
    const asked = current.current;
    const from = knownFor(known.current, asked.windowKey);
    const deviceName = asked.selectedDevice === 'all' ? null : asked.selectedDevice;
    const day = { startMs: asked.dayStartMs, endMs: asked.dayEndMs, deviceName };
    if (!silent) setIsLoading(true);
    try {
      const [nextSummary, change] = await Promise.all([
        getDashboardSummary(day),
        getDayTimelineChange(day, from.changeKey),
      ]);
      if (asked.windowKey !== current.current.windowKey) return;
      const merged = mergeTimeline(from, change);
      // A reply that fits no list leaves the day as shown; the next fetch asks for all of it.
      if (!merged) {
        known.current = noTimeline;
        return;
      }
      known.current = { ...merged, intervals: keepUnchanged(known.current.intervals, merged.intervals) };
      setSummary((shown) => keepUnchanged(shown, nextSummary));
      setTimeline(known.current.intervals);
      setShownDay((shown) => sameDayOr(shown, asked));
    } catch (error) {
      reportFailure('Failed to fetch dashboard data:', error);
    } finally {
      if (!silent) setIsLoading(false);
    }
  }, []);

  const replace = useCallback((nextSummary: DashboardSummary, nextTimeline: ActivityInterval[]) => {
    known.current = noTimeline;
    setSummary(nextSummary);
    setTimeline(nextTimeline);
    setShownDay((shown) => sameDayOr(shown, current.current));
  }, []);

  return { summary, timeline, shownDay, isLoading, fetchDashboard, replace };
}

// The shown day as it was when it is `day`, so that a refresh of the same day redraws nothing.
function sameDayOr(shown: ShownDay | undefined, day: ShownDay): ShownDay {
  return shown?.dayStartMs === day.dayStartMs && shown.dayEndMs === day.dayEndMs
    ? shown
    : { dayStartMs: day.dayStartMs, dayEndMs: day.dayEndMs };
}
