// A recorded working day, week and lifetime as the program answers them, with the long names and
// Vietnamese-length texts that push a layout to its edges, in the program's own categories (every
// badge colour among them): the replies every view needs, for the layout and accessibility tests.
import { intervalAt, makeHourly, makeOverview, makePeriodicReport, makeProfile, makeSummary } from './fixtures.mjs';

const apps = [
  { app_name: 'Mozilla Firefox', process_name: 'firefox', category: 'Research & Reading', site_domain: 'developer.mozilla.org', window_title: 'Array.prototype.flatMap() - JavaScript | MDN — Mozilla Firefox' },
  { app_name: 'Visual Studio Code', process_name: 'code', category: 'Core Work', site_domain: null, window_title: 'periodic_report.cpp - quorlane - Visual Studio Code' },
  { app_name: 'Slack', process_name: 'slack', category: 'Communication', site_domain: null, window_title: '<b>Release</b> thread | Team - Slack' },
  { app_name: 'Google Chrome', process_name: 'chrome', category: 'Leisure & Social', site_domain: 'facebook.com', window_title: 'Facebook — Google Chrome' },
  { app_name: 'Google Chrome', process_name: 'chrome', category: 'AI & LLMs', site_domain: 'chatgpt.com', window_title: 'ChatGPT — Google Chrome' },
  { app_name: 'Steam', process_name: 'steam', category: 'Gaming', site_domain: null, window_title: 'Steam' },
  { app_name: 'Files', process_name: 'nautilus', category: 'Other', site_domain: null, window_title: 'Downloads' },
  { app_name: 'Away / Idle', process_name: '', category: 'Idle', site_domain: null, window_title: '', is_idle: true },
];

// The day from `dayStartMs`: 08:00 to 18:00 in slices of 3 to 17 minutes, every app in turn, on
// the two devices of the device list (every third slice on the laptop).
export function recordedTimeline(dayStartMs) {
  const list = [];
  let at = dayStartMs + 8 * 3600_000;
  for (let i = 0; at < dayStartMs + 18 * 3600_000; i++) {
    const seconds = 180 + ((i * 137) % 840);
    const device_name = i % 3 === 2 ? 'travel-laptop' : 'desk-workstation';
    list.push(intervalAt(at, seconds, { ...apps[i % apps.length], device_name }));
    at += seconds * 1000;
  }
  return list;
}

export function recordedSummary() {
  const hours = {};
  for (let h = 8; h < 18; h++) {
    hours[h] = { 'Core Work': 1500, 'Research & Reading': 900, Communication: 600, 'Leisure & Social': 300, Idle: 300 };
  }
  return makeSummary({
    total_active_seconds: 33_000,
    total_idle_seconds: 3000,
    productive_percentage: 82,
    longest_core_work_streak_seconds: 5460,
    context_switches_count: 214,
    context_switching_rate: 23.4,
    top_apps: [
      { name: 'Mozilla Firefox', category: 'Research & Reading', total_seconds: 12_000, percentage: 100, session_count: 40 },
      { name: 'Visual Studio Code', category: 'Core Work', total_seconds: 11_000, percentage: 33.3, session_count: 30 },
      { name: 'Slack', category: 'Communication', total_seconds: 6000, percentage: 18.2, session_count: 25 },
      { name: 'Google Chrome', category: 'Leisure & Social', total_seconds: 4000, percentage: 12.1, session_count: 12 },
      { name: 'Steam', category: 'Gaming', total_seconds: 1200, percentage: 3.6, session_count: 2 },
    ],
    top_websites: [
      { domain: 'facebook.com', total_seconds: 4000, percentage: 40.1 },
      { domain: 'developer.mozilla.org', total_seconds: 3500, percentage: 35.2 },
      { domain: 'Browser Navigation', total_seconds: 2400, percentage: 24.7 },
    ],
    top_categories: [
      { category: 'Core Work', total_seconds: 15_000, percentage: 45.5, color: '#1d4ed8' },
      { category: 'Research & Reading', total_seconds: 9000, percentage: 27.3, color: '#06b6d4' },
      { category: 'Communication', total_seconds: 6000, percentage: 18.2, color: '#ea580c' },
      { category: 'Leisure & Social', total_seconds: 3000, percentage: 9.1, color: '#eab308' },
    ],
    hourly: makeHourly(hours),
    total_sessions: 71,
  });
}

// A week or month with a mix of busy, light and empty days.
export function recordedReport(args) {
  const pattern = [21_300, 18_000, 0, 25_740, 9000, 3600, 0];
  const report = makePeriodicReport(args, args.days.map((_, i) => pattern[i % pattern.length]));
  for (const day of report.daily_stats) {
    if (day.active_seconds === 0) continue;
    day.categories = { 'Core Work': day.active_seconds * 0.5, 'Research & Reading': day.active_seconds * 0.3, Communication: day.active_seconds * 0.2 };
    day.idle_seconds = 1800;
    day.context_switches_count = 120;
    day.context_switching_rate = 21.3;
    day.top_app = 'Visual Studio Code';
  }
  const { summary } = report;
  if (summary.top_apps.length) {
    summary.top_apps.push({ name: 'Google Chrome', category: 'Leisure & Social', total_seconds: 3600, percentage: 4.1, session_count: 9 });
    summary.top_categories.push({ category: 'Leisure & Social', total_seconds: 3600, percentage: 4.1, color: '#eab308' });
  }
  return report;
}

// A lifetime whose applications, domains and profile have the long names and Vietnamese texts
// that push the dossier to its edges.
export function longLifetime() {
  return makeOverview({
    top_apps: [
      { name: 'Visual Studio Code', category: 'Core Work', total_seconds: 402_000, percentage: 35.5, session_count: 910 },
      { name: 'Mozilla Firefox', category: 'Research & Reading', total_seconds: 301_000, percentage: 26.6, session_count: 1200 },
      { name: 'Telegram Desktop', category: 'Communication', total_seconds: 150_000, percentage: 13.3, session_count: 640 },
      { name: 'LibreOffice Calc', category: 'Productivity', total_seconds: 98_000, percentage: 8.7, session_count: 420 },
      { name: 'GNOME System Monitor', category: 'Other', total_seconds: 61_000, percentage: 5.4, session_count: 90 },
    ],
    top_websites: [
      { domain: 'wiki.internal-engineering-handbook.co.uk', total_seconds: 120_000, percentage: 39.9 },
      { domain: 'news.ycombinator.com', total_seconds: 80_000, percentage: 26.6 },
      { domain: 'developer.mozilla.org', total_seconds: 50_000, percentage: 16.6 },
      { domain: 'dichvucong.gov.vn', total_seconds: 30_000, percentage: 10 },
      { domain: 'stackoverflow.com', total_seconds: 21_000, percentage: 7 },
    ],
  });
}

export function longProfile() {
  return makeProfile({
    name: 'Nguyễn Thị Phương Thảo',
    role: 'Kỹ sư phần mềm cao cấp, nhóm nền tảng dữ liệu',
    company: 'Công ty Cổ phần Công nghệ Morlith Việt Nam',
    bio: 'Tập trung sâu mới tạo nên những sản phẩm đáng nhớ; mỗi ngày một việc quan trọng, làm đến nơi đến chốn.',
  });
}

// The replies for every view (fixture names), over the day that starts at `dayStartMs`.
export function recordedReplies(dayStartMs) {
  return {
    get_available_devices: [
      { device_name: 'desk-workstation', os_platform: 'linux', interval_count: 900, last_active_ms: dayStartMs },
      { device_name: 'travel-laptop', os_platform: 'linux', interval_count: 40, last_active_ms: dayStartMs },
    ],
    get_earliest_timestamp: dayStartMs - 40 * 86_400_000,
    get_dashboard_summary: recordedSummary(),
    get_day_timeline: recordedTimeline(dayStartMs),
    get_periodic_report: (args) => recordedReport(args),
    get_lifetime_overview: makeOverview(),
    get_profile: makeProfile(),
    google_get_status: {
      is_connected: true, user_email: 'ana.nguyen@example.com', user_name: 'Ana Nguyễn', user_picture: null,
      backup_schedule: 'daily', last_backup_time: dayStartMs, client_id: null,
    },
    get_enterprise_status: {
      is_enrolled: false, organization_name: null, server_url: null, employee_token_masked: null,
      last_sync_time: null, pending_count: 0, allow_pause: true, sync_interval_seconds: 300,
    },
  };
}
