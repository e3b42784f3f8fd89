// The periodic report of a week or month, as `get_periodic_report` answers it.
import { invoke } from '@/lib/ipc';
import type { DayRange, PeriodicReport } from '@/types/ipc';

export function getPeriodicReport(startMs: number, endMs: number, days: DayRange[]): Promise<PeriodicReport> {
  return invoke<PeriodicReport>('get_periodic_report', { startMs, endMs, days });
}
