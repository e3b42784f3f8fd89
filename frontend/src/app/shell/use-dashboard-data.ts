// The shown day's summary and timeline. A reply is kept only while the window it was asked for
// (day and device) is still the shown one, so a slow answer for another day never shows. The parts
// of a reply that equal what is shown keep their objects, so the 5 s refresh of an unchanged day
// redraws nothing and that of a changed one only what changed.
import { useCallback, useEffect, useRef, useState } from 'react';
import { getDashboardSummary, getDayTimeline } from '@/lib/api/shell-data';
import { keepUnchanged } from '@/lib/keep-unchanged';
import type { ActivityInterval, DashboardSummary } from '@/types/ipc';
import { reportFailure } from '@/lib/report-failure';

export interface DashboardData {
  summary: DashboardSummary | undefined;
  timeline: ActivityInterval[];
  isLoading: boolean;
  fetchDashboard: (silent: boolean) => Promise<void>;
  replace: (summary: DashboardSummary, timeline: ActivityInterval[]) => void;
}

export function useDashboardData(
  dayStartMs: number,
  dayEndMs: number,
  selectedDevice: string,
): DashboardData {
  const [summary, setSummary] = useState<DashboardSummary>();
  const [timeline, setTimeline] = useState<ActivityInterval[]>([]);
  const [isLoading, setIsLoading] = useState(false);
  const windowKey = `${dayStartMs}|${dayEndMs}|${selectedDevice}`;
  const current = useRef({ windowKey, dayStartMs, dayEndMs, selectedDevice });

  useEffect(() => {
    current.current = { windowKey, dayStartMs, dayEndMs, selectedDevice };
  }, [windowKey, dayStartMs, dayEndMs, selectedDevice]);

  const fetchDashboard = useCallback(async (silent: boolean) => {
    const asked = current.current;
    const deviceName = asked.selectedDevice === 'all' ? null : asked.selectedDevice;
    const day = { startMs: asked.dayStartMs, endMs: asked.dayEndMs, deviceName };
    if (!silent) setIsLoading(true);
    try {
      const [nextSummary, nextTimeline] = await Promise.all([
        getDashboardSummary(day),
        getDayTimeline(day),
      ]);
      if (asked.windowKey === current.current.windowKey) {
        setSummary((shown) => keepUnchanged(shown, nextSummary));
        setTimeline((shown) => keepUnchanged(shown, nextTimeline));
      }
    } catch (error) {
      reportFailure('Failed to fetch dashboard data:', error);
    } finally {
      if (!silent) setIsLoading(false);
    }
  }, []);

  const replace = useCallback((nextSummary: DashboardSummary, nextTimeline: ActivityInterval[]) => {
    setSummary(nextSummary);
    setTimeline(nextTimeline);
  }, []);

  return { summary, timeline, isLoading, fetchDashboard, replace };
}
