// Reports received during the page's life, by window, the loads still running and the windows
// whose last load failed. Past periods
// never change once recorded, so a cached one is shown without asking again; clearing or
// importing data empties the cache with the page's other caches. Views follow both through
// `subscribeReports`.
import type { PeriodicReport } from '@/types/ipc';
import { createPageCache } from '@/lib/page-caches';
import { reportFailure } from '@/lib/report-failure';

const reports = createPageCache<PeriodicReport>();
const running = new Map<string, number>();
const failed = new Set<string>();
const listeners = new Set<() => void>();

function changed(): void {
  listeners.forEach((listener) => listener());
}

export function subscribeReports(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function cachedReport(key: string): PeriodicReport | undefined {
  return reports.get(key);
}

export function isLoading(key: string): boolean {
  return running.has(key);
}

// True while the last load of window `key` failed and no other has started since.
export function loadFailed(key: string): boolean {
  return failed.has(key);
}

// Runs `load` for the window `key`; its reply is cached under that key, whatever is shown by the
// time it arrives.
export function loadReport(key: string, load: () => Promise<PeriodicReport>): void {
  running.set(key, (running.get(key) ?? 0) + 1);
  failed.delete(key);
  changed();
  load()
    .then((report) => reports.set(key, report))
    .catch((error: unknown) => {
      failed.add(key);
      reportFailure('Failed to load periodic report:', error);
    })
    .finally(() => {
      const left = (running.get(key) ?? 1) - 1;
      if (left > 0) running.set(key, left);
      else running.delete(key);
      changed();
    });
}
