// What the page shell reads for every view: the live status, the shown day, and what it loads
// once at start (devices, platform, settings).
import { invoke } from '@/lib/ipc';
import type {
  CurrentStatus,
  DashboardSummary,
  DeviceInfo,
  PlatformInfo,
  SettingsSnapshot,
  TimelineChange,
} from '@/types/ipc';

export function getCurrentStatus(): Promise<CurrentStatus> {
  return invoke<CurrentStatus>('get_current_status');
}

// The day [startMs, endMs] of one device (null: every device).
export interface DayQuery {
  startMs: number;
  endMs: number;
  deviceName: string | null;
}

export function getDashboardSummary(day: DayQuery): Promise<DashboardSummary> {
  return invoke<DashboardSummary>('get_dashboard_summary', { ...day });
}

// The limit counts stored rows before neighbours are joined, so an answer cut by it cannot be told
// from a whole one; the day is asked for with the largest limit the command takes, so a busy day
// keeps every row, its newest included.
const everyRow = 0xffff_ffff;

// The entries that follow those the page keeps of the answer whose `change_key` it gives ('' for
// none: the whole day).
export function getDayTimelineChange(day: DayQuery, changeKey: string): Promise<TimelineChange> {
  return invoke<TimelineChange>('get_day_timeline', {
    startMs: day.startMs,
    endMs: day.endMs,
    limit: everyRow,
    deviceName: day.deviceName,
    changeKey,
  });
}

export function getAvailableDevices(): Promise<DeviceInfo[]> {
  return invoke<DeviceInfo[]>('get_available_devices');
}

export function getPlatformInfo(): Promise<PlatformInfo> {
  return invoke<PlatformInfo>('get_platform_info');
}

export function getSettings(): Promise<SettingsSnapshot> {
  return invoke<SettingsSnapshot>('get_settings');
}

// Ends the program after its shutdown flush.
export function exitApp(): Promise<void> {
  return invoke<void>('exit_app');
}
