// Records as the program sends them, for tests. Each takes overrides for what a test cares about.
import type {
  ActivityInterval,
  CurrentStatus,
  DashboardSummary,
  DeviceInfo,
  PlatformInfo,
  TimelineChange,
} from '@/types/ipc';

export function makeStatus(overrides: Partial<CurrentStatus> = {}): CurrentStatus {
  return {
    app_name: 'Visual Studio Code',
    window_title: 'main.cpp - quorlane',
    site_domain: null,
    category: 'Development',
    is_idle: false,
    is_paused: false,
    elapsed_seconds: 125,
    current_idle_seconds: 2,
    ...overrides,
  };
}

// A day timeline answered whole (nothing kept), as to a question without a change key it knows.
export function wholeTimeline(intervals: ActivityInterval[], changeKey = ''): TimelineChange {
  return { change_key: changeKey, kept: 0, intervals };
}

export function makeSummary(overrides: Partial<DashboardSummary> = {}): DashboardSummary {
  return {
    total_active_seconds: 5400,
    total_idle_seconds: 600,
    productive_percentage: 80,
    longest_core_work_streak_seconds: 2400,
    context_switches_count: 12,
    context_switching_rate: 8,
    top_apps: [
      { name: 'Visual Studio Code', category: 'Development', total_seconds: 3600, percentage: 66.7, session_count: 4 },
    ],
    top_categories: [{ category: 'Development', total_seconds: 3600, percentage: 66.7, color: '#1d4ed8' }],
    top_websites: [],
    hourly: [],
    total_sessions: 9,
    ...overrides,
  };
}

export function makeInterval(overrides: Partial<ActivityInterval> = {}): ActivityInterval {
  const start = overrides.start_time ?? Date.UTC(2026, 0, 5, 9);
  return {
    id: 1,
    start_time: start,
    end_time: start + 60_000,
    duration_seconds: 60,
    os_platform: 'linux',
    device_name: 'desk',
    process_name: 'code',
    app_name: 'Visual Studio Code',
    window_title: 'main.cpp',
    site_domain: null,
    category: 'Development',
    window_state: 'normal',
    monitor_count: 1,
    end_reason: 'app_switch',
    is_idle: false,
    ...overrides,
  };
}

export function makeDevice(name: string, overrides: Partial<DeviceInfo> = {}): DeviceInfo {
  return { device_name: name, os_platform: 'linux', interval_count: 10, last_active_ms: 0, ...overrides };
}

export function makePlatformInfo(overrides: Partial<PlatformInfo> = {}): PlatformInfo {
  return {
    os_platform: 'linux',
    device_name: 'desk',
    db_path: '/home/ana/.local/share/Quorlane/quorlane.db',
    accessibility_granted: true,
    is_wayland: false,
    is_gnome_wayland: false,
    wayland_bridge_installed: false,
    wayland_bridge_active: false,
    ...overrides,
  };
}
