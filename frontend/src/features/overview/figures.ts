// The dossier's derived figures and its own texts, from the lifetime overview.
import type { DayTypeCounts, LifetimeOverview } from '@/types/ipc';

// Whole hours and minutes ("3h 5m"), or minutes alone under an hour; seconds never show.
export function formatDossierDuration(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  return h > 0 ? `${h}h ${m}m` : `${m}m`;
}

export function coreSeconds(overview: LifetimeOverview): number {
  return overview.top_categories.find((c) => c.category === 'Core Work')?.total_seconds ?? 0;
}

// Share of the active time spent in "Core Work", as a whole percentage.
export function deepWorkRatio(overview: LifetimeOverview): number {
  if (overview.total_active_seconds <= 0) return 0;
  return Math.round((coreSeconds(overview) / overview.total_active_seconds) * 100);
}

// Active seconds per tracked day, whole seconds.
export function dailyVelocity(overview: LifetimeOverview): number {
  if (overview.total_days_tracked <= 0) return 0;
  return Math.round(overview.total_active_seconds / overview.total_days_tracked);
}

// A day type's share of the counted days, as a whole percentage.
export function dayShare(count: number, totalDays: number): number {
  return Math.round((count / (totalDays === 0 ? 1 : totalDays)) * 100);
}

// Without recorded activity the command still answers its default hours and weekday; the page
// shows a dash for them and has no portrait to export.
export function hasActivity(overview: LifetimeOverview): boolean {
  return overview.total_active_seconds > 0;
}

// 09:00 – 11:00.
export function formatGoldenHours(start: number, end: number): string {
  const two = (hour: number) => String(hour).padStart(2, '0');
  return `${two(start)}:00 – ${two(end)}:00`;
}

export type SpectrumColour = 'blue' | 'purple' | 'sky' | 'emerald' | 'amber' | 'teal';

export interface SpectrumRow {
  field: keyof Omit<DayTypeCounts, 'other_days' | 'total_days'>;
  labelKey:
    | 'dayTypeHardWork'
    | 'dayTypeLightDay'
    | 'dayTypeOnlineDay'
    | 'dayTypeZenMaster'
    | 'dayTypeLazyWork'
    | 'dayTypeOfflineDay';
  icon: string;
  colour: SpectrumColour;
}

export const spectrumRows: SpectrumRow[] = [
  { field: 'hard_work_days', labelKey: 'dayTypeHardWork', icon: '⚡', colour: 'blue' },
  { field: 'light_days', labelKey: 'dayTypeLightDay', icon: '💡', colour: 'purple' },
  { field: 'online_days', labelKey: 'dayTypeOnlineDay', icon: '🌐', colour: 'sky' },
  { field: 'zen_master_days', labelKey: 'dayTypeZenMaster', icon: '☯️', colour: 'emerald' },
  { field: 'lazy_work_days', labelKey: 'dayTypeLazyWork', icon: '🛋️', colour: 'amber' },
  { field: 'offline_days', labelKey: 'dayTypeOfflineDay', icon: '🌿', colour: 'teal' },
];
