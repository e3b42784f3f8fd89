// The cloud-drive commands of the settings view. The page never sends its own client
// credentials: null means the stored or built-in client applies.
import { invoke } from '@/lib/ipc';
import { useCommand } from '@/lib/use-command';
import type { GoogleAuthResult, GoogleStatus, ImportResult } from '@/types/ipc';

export const notConnected: GoogleStatus = {
  is_connected: false,
  user_email: null,
  user_name: null,
  user_picture: null,
  backup_schedule: 'off',
  last_backup_time: null,
  client_id: null,
};

export const backupSchedules = [
  { value: 'on_exit', labelKey: 'scheduleOnExit' },
  { value: 'daily', labelKey: 'scheduleDaily' },
  { value: 'weekly', labelKey: 'scheduleWeekly' },
  { value: 'off', labelKey: 'scheduleOff' },
] as const;

export function getGoogleStatus(): Promise<GoogleStatus> {
  return invoke<GoogleStatus>('google_get_status');
}

export function useGoogleStatus() {
  return useCommand(getGoogleStatus, [], { failure: 'Failed to load Google Drive status:' });
}

// Opens the system browser and waits for the provider's answer (up to two minutes).
export function startGoogleAuth(): Promise<GoogleAuthResult> {
  return invoke<GoogleAuthResult>('google_start_auth', { customClientId: null, customClientSecret: null });
}

export function disconnectGoogle(): Promise<void> {
  return invoke<void>('google_disconnect');
}

export function saveBackupSchedule(schedule: string): Promise<void> {
  return invoke<void>('google_save_settings', { clientId: null, backupSchedule: schedule });
}

// Resolves with the name of the uploaded file.
export function backupNow(): Promise<string> {
  return invoke<string>('google_backup_now');
}

export function restoreLatest(): Promise<ImportResult> {
  return invoke<ImportResult>('google_restore_latest');
}
