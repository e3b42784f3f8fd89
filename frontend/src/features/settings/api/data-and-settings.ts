// The settings view's own writes: the settings, pausing, the CSV export and clearing the data.
import { invoke, invokeBlob } from '@/lib/ipc';
import type { SettingsSnapshot } from '@/types/ipc';

export function saveSettingsArgs(settings: SettingsSnapshot): Record<string, unknown> {
  const args: Record<string, unknown> = {
    idleThresholdSeconds: settings.idle_threshold_seconds,
    autostart: settings.autostart,
  };
  if (settings.language) args.language = settings.language;
  if (settings.theme) args.theme = settings.theme;
  if (settings.palette) args.palette = settings.palette;
  return args;
}

export function saveSettings(settings: SettingsSnapshot): Promise<void> {
  return invoke<void>('save_settings', saveSettingsArgs(settings));
}

export function toggleTracking(paused: boolean): Promise<void> {
  return invoke<void>('toggle_tracking', { paused });
}

// The whole CSV text as the bytes of the file to save.
export function exportCsvFile(): Promise<Blob> {
  return invokeBlob('export_csv_data', {}, 'text/csv;charset=utf-8;');
}

export function clearAllData(): Promise<void> {
  return invoke<void>('clear_all_data');
}
