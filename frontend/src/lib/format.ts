// Duration and time-of-day texts shared by every view.

// 42s, 5m 9s, 1h 5m 9s.
export function formatDurationLong(seconds: number): string {
  const s = Math.max(0, seconds);
  if (s < 60) return `${Math.floor(s)}s`;
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const r = Math.floor(s % 60);
  return h > 0 ? `${h}h ${m}m ${r}s` : `${m}m ${r}s`;
}

// 42s, 5m, 1h 5m: the seconds drop out from a minute on.
export function formatDurationShort(seconds: number): string {
  const s = Math.max(0, seconds);
  if (s < 60) return `${Math.floor(s)}s`;
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  return h > 0 ? `${h}h ${m}m` : `${m}m`;
}

let timeOfDay: Intl.DateTimeFormat | undefined;

// Local time with seconds in the web view's own locale (its separator and 12/24-hour clock). One
// formatter serves every call: building one per call costs more than the rest of a table row.
export function formatTimeOfDay(epochMs: number): string {
  timeOfDay ??= new Intl.DateTimeFormat(undefined, { hour: '2-digit', minute: '2-digit', second: '2-digit' });
  return timeOfDay.format(epochMs);
}
