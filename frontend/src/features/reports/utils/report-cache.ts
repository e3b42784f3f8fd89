// Reports received during the page's life, by window. Past periods never change once recorded,
// so a cached one is shown without asking again; only clearing or importing data empties it.
import type { PeriodicReport } from '@/features/reports/api/get-periodic-report';

const cache = new Map<string, PeriodicReport>();

export function cachedReport(key: string): PeriodicReport | undefined {
  return cache.get(key);
}

export function storeReport(key: string, report: PeriodicReport): void {
  cache.set(key, report);
}

// Called by the page after clearing all data and after a backup import or restore.
export function clearReportCache(): void {
  cache.clear();
}
