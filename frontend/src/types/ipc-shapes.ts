// The wire records of types/ipc.ts written out as data (keys and JSON kinds), so that a test can
// hold the program's real answers against them. The type checker keeps this table and the
// interfaces in step: a key missing here, one too many, or another kind does not compile.
import type {
  ActivityInterval,
  AppStat,
  CategoryStat,
  CompanyInfoDto,
  CurrentStatus,
  DailyStat,
  DashboardSummary,
  DayTypeCounts,
  DeviceInfo,
  EnterpriseStatus,
  GoogleStatus,
  HourlyStat,
  ImportResult,
  LifetimeOverview,
  PeriodicReport,
  PlatformInfo,
  SettingsSnapshot,
  TimelineChange,
  UserProfileDto,
  WebsiteStat,
} from '@/types/ipc';

// A JSON value's kind: a scalar, a scalar or null, an object of numbers under any keys, a list
// of one record, or a record.
export type Kind =
  | 'string'
  | 'number'
  | 'boolean'
  | 'string|null'
  | 'number|null'
  | 'map<number>'
  | { list: Shape }
  | { record: Shape }
  | { optional: Kind };
export type Shape = { readonly [key: string]: Kind };

type KindOf<V> = [V] extends [string]
  ? 'string'
  : [V] extends [number]
    ? 'number'
    : [V] extends [boolean]
      ? 'boolean'
      : [V] extends [string | null]
        ? 'string|null'
        : [V] extends [number | null]
          ? 'number|null'
          : [V] extends [(infer E)[]]
            ? { list: ShapeOf<E> }
            : [V] extends [Record<string, number>]
              ? 'map<number>'
              : { record: ShapeOf<V> };

// Every key of T, each with the kind its type allows; an optional key may be left out.
export type ShapeOf<T> = {
  readonly [K in keyof T]-?: object extends Pick<T, K> ? { optional: KindOf<Exclude<T[K], undefined>> } : KindOf<T[K]>;
};

const appStat: ShapeOf<AppStat> = {
  name: 'string',
  category: 'string',
  total_seconds: 'number',
  percentage: 'number',
  session_count: 'number',
};

const categoryStat: ShapeOf<CategoryStat> = {
  category: 'string',
  total_seconds: 'number',
  percentage: 'number',
  color: 'string',
};

const websiteStat: ShapeOf<WebsiteStat> = { domain: 'string', total_seconds: 'number', percentage: 'number' };

const hourlyStat: ShapeOf<HourlyStat> = {
  hour: 'number',
  active_seconds: 'number',
  idle_seconds: 'number',
  categories: 'map<number>',
};

const dashboardSummary: ShapeOf<DashboardSummary> = {
  total_active_seconds: 'number',
  total_idle_seconds: 'number',
  productive_percentage: 'number',
  longest_core_work_streak_seconds: 'number',
  context_switches_count: 'number',
  context_switching_rate: 'number',
  top_apps: { list: appStat },
  top_categories: { list: categoryStat },
  top_websites: { list: websiteStat },
  hourly: { list: hourlyStat },
  total_sessions: 'number',
};

const currentStatus: ShapeOf<CurrentStatus> = {
  app_name: 'string',
  window_title: 'string',
  site_domain: 'string|null',
  category: 'string',
  is_idle: 'boolean',
  is_paused: 'boolean',
  elapsed_seconds: 'number',
  current_idle_seconds: 'number',
};

const activityInterval: ShapeOf<ActivityInterval> = {
  id: { optional: 'number' },
  start_time: 'number',
  end_time: 'number',
  duration_seconds: 'number',
  os_platform: 'string',
  device_name: 'string',
  process_name: 'string',
  app_name: 'string',
  window_title: 'string',
  site_domain: 'string|null',
  category: 'string',
  window_state: 'string',
  monitor_count: 'number',
  end_reason: 'string',
  is_idle: 'boolean',
};

const dailyStat: ShapeOf<DailyStat> = {
  date_str: 'string',
  day_label: 'string',
  start_ms: 'number',
  end_ms: 'number',
  active_seconds: 'number',
  idle_seconds: 'number',
  top_app: 'string|null',
  categories: 'map<number>',
  longest_core_work_streak_seconds: 'number',
  context_switches_count: 'number',
  context_switching_rate: 'number',
};

const periodicReport: ShapeOf<PeriodicReport> = {
  start_ms: 'number',
  end_ms: 'number',
  summary: { record: dashboardSummary },
  daily_stats: { list: dailyStat },
  daily_average_active_seconds: 'number',
  peak_day_label: 'string|null',
  peak_day_active_seconds: 'number',
};

const deviceInfo: ShapeOf<DeviceInfo> = {
  device_name: 'string',
  os_platform: 'string',
  interval_count: 'number',
  last_active_ms: 'number',
};

const settingsSnapshot: ShapeOf<SettingsSnapshot> = {
  idle_threshold_seconds: 'number',
  autostart: 'boolean',
  language: { optional: 'string' },
  theme: { optional: 'string' },
  palette: { optional: 'string' },
};

const platformInfo: ShapeOf<PlatformInfo> = {
  os_platform: 'string',
  device_name: 'string',
  db_path: 'string',
  accessibility_granted: 'boolean',
  is_wayland: 'boolean',
  is_gnome_wayland: 'boolean',
  wayland_bridge_installed: 'boolean',
  wayland_bridge_active: 'boolean',
};

const companyInfo: ShapeOf<CompanyInfoDto> = { name: 'string', logo_url: 'string', website_url: 'string' };

const userProfile: ShapeOf<UserProfileDto> = {
  name: 'string',
  role: 'string',
  company: 'string',
  bio: 'string',
  avatar_base64: 'string',
  daily_target_hours: 'number',
};

const dayTypeCounts: ShapeOf<DayTypeCounts> = {
  hard_work_days: 'number',
  light_days: 'number',
  online_days: 'number',
  lazy_work_days: 'number',
  zen_master_days: 'number',
  offline_days: 'number',
  other_days: 'number',
  total_days: 'number',
};

const lifetimeOverview: ShapeOf<LifetimeOverview> = {
  total_active_seconds: 'number',
  total_idle_seconds: 'number',
  total_days_tracked: 'number',
  all_time_longest_streak_seconds: 'number',
  peak_day_date: 'string|null',
  peak_day_active_seconds: 'number',
  top_categories: { list: categoryStat },
  day_type_counts: { record: dayTypeCounts },
  golden_focus_hour_start: 'number',
  golden_focus_hour_end: 'number',
  peak_day_of_week: 'string',
  top_apps: { list: appStat },
  top_websites: { list: websiteStat },
};

const googleStatus: ShapeOf<GoogleStatus> = {
  is_connected: 'boolean',
  user_email: 'string|null',
  user_name: 'string|null',
  user_picture: 'string|null',
  backup_schedule: 'string',
  last_backup_time: 'number|null',
  client_id: 'string|null',
};

const importResult: ShapeOf<ImportResult> = {
  total_records: 'number',
  imported_count: 'number',
  skipped_duplicates: 'number',
  days_recalculated: 'number',
};

const enterpriseStatus: ShapeOf<EnterpriseStatus> = {
  is_enrolled: 'boolean',
  organization_name: 'string|null',
  server_url: 'string|null',
  employee_token_masked: 'string|null',
  last_sync_time: 'number|null',
  pending_count: 'number',
  allow_pause: 'boolean',
  sync_interval_seconds: 'number',
  problem: { optional: 'string' },
};

const timelineChange: ShapeOf<TimelineChange> = {
  change_key: 'string',
  kept: 'number',
  intervals: { list: activityInterval },
};

// The record each reading command answers with (the timeline also as asked with a change key).
export const replyShapes = {
  get_current_status: { record: currentStatus },
  get_dashboard_summary: { record: dashboardSummary },
  get_day_timeline: { list: activityInterval },
  'get_day_timeline changeKey': { record: timelineChange },
  get_periodic_report: { record: periodicReport },
  get_available_devices: { list: deviceInfo },
  get_settings: { record: settingsSnapshot },
  get_platform_info: { record: platformInfo },
  get_company_info: { record: companyInfo },
  get_profile: { record: userProfile },
  get_lifetime_overview: { record: lifetimeOverview },
  google_get_status: { record: googleStatus },
  import_backup_data: { record: importResult },
  get_enterprise_status: { record: enterpriseStatus },
} satisfies Record<string, Kind>;

// Where `value` departs from `kind`: one line per difference, empty when it matches.
export function shapeDifferences(value: unknown, kind: Kind, path = '$'): string[] {
  if (typeof kind === 'string') {
    const [scalar, orNull] = kind.split('|');
    if (value === null) return orNull === 'null' ? [] : [`${path}: null, expected ${kind}`];
    if (scalar === 'map<number>') {
      if (typeof value !== 'object' || Array.isArray(value)) return [`${path}: expected an object`];
      return Object.entries(value).flatMap(([key, v]) => shapeDifferences(v, 'number', `${path}.${key}`));
    }
    return typeof value === scalar ? [] : [`${path}: ${typeof value}, expected ${kind}`];
  }
  if ('optional' in kind) return value === undefined ? [] : shapeDifferences(value, kind.optional, path);
  if ('list' in kind) {
    if (!Array.isArray(value)) return [`${path}: expected a list`];
    return value.flatMap((item, n) => shapeDifferences(item, { record: kind.list }, `${path}[${n}]`));
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return [`${path}: expected an object`];
  const record = value as Record<string, unknown>;
  const extra = Object.keys(record)
    .filter((key) => !(key in kind.record))
    .map((key) => `${path}.${key}: not in the type`);
  const listed = Object.entries(kind.record).flatMap(([key, k]) =>
    key in record || (typeof k === 'object' && 'optional' in k)
      ? shapeDifferences(record[key], k, `${path}.${key}`)
      : [`${path}.${key}: missing`],
  );
  return [...listed, ...extra];
}
