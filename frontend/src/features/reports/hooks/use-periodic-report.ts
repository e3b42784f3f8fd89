// The shown week or month and its report. Every reply is cached under the window it was asked
// for, and the view shows the cached report of the window now shown, so a slow answer never puts
// one period's figures under another period's title.
import { useCallback, useEffect, useMemo, useState, useSyncExternalStore } from 'react';
import { getPeriodicReport } from '@/features/reports/api/get-periodic-report';
import { useEarliestTimestamp } from '@/lib/api/get-earliest-timestamp';
import {
  anchorForPeriod,
  isCurrentPeriod,
  isPreviousDisabled,
  nextAnchor,
  periodWindow,
  previousAnchor,
  type Period,
} from '@/features/reports/utils/period-window';
import {
  cachedReport,
  isLoading,
  loadFailed,
  loadReport,
  subscribeReports,
} from '@/features/reports/utils/report-cache';

export function usePeriodicReport() {
  const [period, setPeriodValue] = useState<Period>('week');
  const [anchor, setAnchor] = useState(() => new Date());
  const earliestMs = useEarliestTimestamp('Failed to fetch earliest timestamp:');
  const [reloads, setReloads] = useState(0);

  const window = useMemo(() => periodWindow(period, anchor), [period, anchor]);
  const isCurrent = isCurrentPeriod(period, anchor, new Date());
  const cached = useSyncExternalStore(subscribeReports, () => cachedReport(window.key));
  // A refresh of the cached current period runs quietly: its figures stay without the spinner.
  const fetching = useSyncExternalStore(subscribeReports, () => isLoading(window.key));
  const loading = fetching && cached === undefined;

  // Runs on every new window (and on a reload of the current one): a past period already cached
  // is not asked for again.
  useEffect(() => {
    const { key, startMs, endMs, days } = window;
    if (cachedReport(key) && !isCurrent) return;
    loadReport(key, () => getPeriodicReport(startMs, endMs, days));
  }, [window, isCurrent, reloads]);

  // While a window without a cached report loads, and after its load failed, the last report
  // shown stays, dimmed: the view keeps what it had rather than emptying to zeros, and names the
  // window those figures belong to when the load failed.
  const [lastShown, setLastShown] = useState(cached && { report: cached, window });
  if (cached && cached !== lastShown?.report) setLastShown({ report: cached, window });
  const report = cached ?? lastShown?.report;
  const staleWindow = cached === undefined ? lastShown?.window : undefined;
  const failed = useSyncExternalStore(subscribeReports, () => loadFailed(window.key)) && cached === undefined;

  const setPeriod = useCallback(
    (next: Period) => {
      if (next === period) return;
      setPeriodValue(next);
      setAnchor((current) => anchorForPeriod(next, current, new Date(), earliestMs));
    },
    [period, earliestMs],
  );

  const previousDisabled = isPreviousDisabled(period, anchor, earliestMs);
  return {
    period,
    anchor,
    window,
    isCurrent,
    report,
    stale: staleWindow !== undefined,
    staleWindow,
    failed,
    loading,
    previousDisabled,
    setPeriod,
    previous: () => {
      if (!previousDisabled) setAnchor((current) => previousAnchor(period, current, earliestMs));
    },
    next: () => {
      if (!isCurrent) setAnchor((current) => nextAnchor(period, current, new Date()));
    },
    today: () => {
      setAnchor(new Date());
      if (isCurrent) setReloads((n) => n + 1);
    },
  };
}
