// Records as the program sends them, with the wire's field names.

export interface CurrentStatus {
  app_name: string;
  window_title: string;
  site_domain: string | null;
  category: string;
  is_idle: boolean;
  is_paused: boolean;
  elapsed_seconds: number;
  current_idle_seconds: number;
}

export interface ActivityInterval {
  id?: number;
  start_time: number;
  end_time: number;
  duration_seconds: number;
  os_platform: string;
  device_name: string;
  process_name: string;
  app_name: string;
  window_title: string;
  site_domain: string | null;
  category: string;
  window_state: string;
  monitor_count: number;
  end_reason: string;
  is_idle: boolean;
}

// `get_day_timeline` asked with a `changeKey`: the day's entries after the first `kept` ones of
// the answer that gave that key, and the key of this answer.
export interface TimelineChange {
  change_key: string;
  kept: number;
  intervals: ActivityInterval[];
}

export interface AppStat {
  name: string;
  category: string;
  total_seconds: number;
  percentage: number;
  session_count: number;
}

export interface CategoryStat {
  category: string;
  total_seconds: number;
  percentage: number;
  color: string;
}

export interface WebsiteStat {
  domain: string;
  total_seconds: number;
  percentage: number;
}

export interface HourlyStat {
  hour: number;
  active_seconds: number;
  idle_seconds: number;
  categories: Record<string, number>;
}

export interface DashboardSummary {
  total_active_seconds: number;
  total_idle_seconds: number;
  productive_percentage: number;
  longest_core_work_streak_seconds: number;
  context_switches_count: number;
  context_switching_rate: number;
  top_apps: AppStat[];
  top_categories: CategoryStat[];
  top_websites: WebsiteStat[];
  hourly: HourlyStat[];
  total_sessions: number;
}

// One local day of a periodic report, as the page asks for it and the program answers it.
export interface DayRange {
  date_str: string;
  day_label: string;
  start_ms: number;
  end_ms: number;
}

export interface DailyStat {
  date_str: string;
  day_label: string;
  start_ms: number;
  end_ms: number;
  active_seconds: number;
  idle_seconds: number;
  top_app: string | null;
  categories: Record<string, number>;
  longest_core_work_streak_seconds: number;
  context_switches_count: number;
  context_switching_rate: number;
}

export interface PeriodicReport {
  start_ms: number;
  end_ms: number;
  summary: DashboardSummary;
  daily_stats: DailyStat[];
  daily_average_active_seconds: number;
  peak_day_label: string | null;
  peak_day_active_seconds: number;
}

export interface DeviceInfo {
  device_name: string;
  os_platform: string;
  interval_count: number;
  last_active_ms: number;
}

export interface SettingsSnapshot {
  idle_threshold_seconds: number;
  autostart: boolean;
  language?: string;
  theme?: string;
  palette?: string;
}

export interface PlatformInfo {
  os_platform: string;
  device_name: string;
  db_path: string;
  accessibility_granted: boolean;
  is_wayland: boolean;
  is_gnome_wayland: boolean;
  wayland_bridge_installed: boolean;
  wayland_bridge_active: boolean;
}

export interface CompanyInfoDto {
  name: string;
  logo_url: string;
  website_url: string;
}

export interface UserProfileDto {
  name: string;
  role: string;
  company: string;
  bio: string;
  avatar_base64: string;
  daily_target_hours: number;
}

export interface DayTypeCounts {
  hard_work_days: number;
  light_days: number;
  online_days: number;
  lazy_work_days: number;
  zen_master_days: number;
  offline_days: number;
  other_days: number;
  total_days: number;
}

export interface LifetimeOverview {
  total_active_seconds: number;
  total_idle_seconds: number;
  total_days_tracked: number;
  all_time_longest_streak_seconds: number;
  peak_day_date: string | null;
  peak_day_active_seconds: number;
  top_categories: CategoryStat[];
  day_type_counts: DayTypeCounts;
  golden_focus_hour_start: number;
  golden_focus_hour_end: number;
  peak_day_of_week: string;
  top_apps: AppStat[];
  top_websites: WebsiteStat[];
}

// The cloud drive's connection and schedule.
export interface GoogleStatus {
  is_connected: boolean;
  user_email: string | null;
  user_name: string | null;
  user_picture: string | null;
  backup_schedule: string;
  last_backup_time: number | null;
  client_id: string | null;
}

// The answer of a sign-in.
export interface GoogleAuthResult {
  email: string;
  name: string;
  picture: string | null;
  refresh_token: string;
}

// The outcome of a backup import or of a restore from the cloud drive.
export interface ImportResult {
  total_records: number;
  imported_count: number;
  skipped_duplicates: number;
  days_recalculated: number;
}

// The organisation's hold on this device.
export interface EnterpriseStatus {
  is_enrolled: boolean;
  organization_name: string | null;
  server_url: string | null;
  employee_token_masked: string | null;
  last_sync_time: number | null;
  pending_count: number;
  allow_pause: boolean;
  sync_interval_seconds: number;
  // Why the configuration does not work as its file says (the program's English text); absent
  // while it works.
  problem?: string;
}
