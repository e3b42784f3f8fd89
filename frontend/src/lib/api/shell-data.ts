// What the page shell reads for every view: the live status, the shown day, and what it loads
// once at start (devices, platform, settings).
import { invoke } from '@/lib/ipc';
import type {
  ActivityInterval,
  CurrentStatus,
  DashboardSummary,
  DeviceInfo,
  PlatformInfo,
  SettingsSnapshot,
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

export function getDayTimeline(day: DayQuery, limit: number): Promise<ActivityInterval[]> {
  return invoke<ActivityInterval[]>('get_day_timeline', { startMs: day.startMs, endMs: day.endMs, limit, deviceName: day.deviceName });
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
