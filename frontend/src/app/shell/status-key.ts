import type { CurrentStatus } from '@/types/ipc';

// What must change in the live status for the shown day to be fetched again.
export function statusChangeKey(status: CurrentStatus): string {
  return [status.app_name, status.site_domain ?? '', String(status.is_idle), String(status.is_paused)].join('|');
}

// What the status shows apart from its ticking seconds: an answer that differs only in those
// redraws nothing but the seconds.
export function statusFactsKey(status: CurrentStatus): string {
  return JSON.stringify({ ...status, elapsed_seconds: 0, current_idle_seconds: 0 });
}

export function followsLiveDay(tab: string): boolean {
  return tab === 'dashboard' || tab === 'activity';
}
