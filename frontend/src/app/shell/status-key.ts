import type { CurrentStatus } from '@/types/ipc';

// What must change in the live status for the shown day to be fetched again.
export function statusChangeKey(status: CurrentStatus): string {
  return [
    status.app_name,
    status.site_domain ?? '',
    String(status.is_idle),
    String(status.is_paused),
  ].join('|');
}

export function followsLiveDay(tab: string): boolean {
  return tab === 'dashboard' || tab === 'activity';
}
