// The page's own count of context switches over a list of intervals, and the rate per active hour.
import { shortestBlockSeconds, switchGapMs, switchRate } from '@/lib/day-rules';
import type { ActivityInterval } from '@/types/ipc';

const browserMarks = ['chrome', 'edge', 'firefox', 'brave', 'opera', 'arc', 'vivaldi', 'safari'];

type SwitchInterval = Pick<
  ActivityInterval,
  'app_name' | 'site_domain' | 'start_time' | 'end_time' | 'duration_seconds' | 'is_idle'
>;

function siteKey(interval: SwitchInterval): string {
  const app = interval.app_name.toLowerCase();
  if (!browserMarks.some((mark) => app.includes(mark))) return '';
  return (interval.site_domain ?? '').trim().toLowerCase();
}

export interface SwitchCount {
  count: number;
  rate: number;
}

export function countSwitches(intervals: SwitchInterval[], activeSeconds: number): SwitchCount {
  const kept = intervals
    .filter((i) => !i.is_idle && i.duration_seconds >= shortestBlockSeconds)
    .sort((a, b) => a.start_time - b.start_time);
  let count = 0;
  for (let n = 1; n < kept.length; n++) {
    const previous = kept[n - 1];
    const next = kept[n];
    const gap = Math.max(0, next.start_time - previous.end_time);
    const changed =
      previous.app_name.toLowerCase() !== next.app_name.toLowerCase() || siteKey(previous) !== siteKey(next);
    if (changed && gap <= switchGapMs) count++;
  }
  return { count, rate: switchRate(count, activeSeconds) };
}
