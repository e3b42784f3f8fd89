// The settings view's own writes: the settings, pausing, the CSV export and clearing the data.
import { invoke, invokeToFile } from '@/lib/ipc';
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

// Every stored interval as CSV, kept as the file `name` in the Downloads folder.
export function exportCsvFile(name: string): Promise<void> {
  return invokeToFile('export_csv_data', {}, { name, type: 'text/csv;charset=utf-8;' });
}

export function clearAllData(): Promise<void> {
  return invoke<void>('clear_all_data');
}
