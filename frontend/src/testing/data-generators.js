// Records as the program sends them, for the page's unit tests and the browser tests alike (plain
// JavaScript, so that Node runs it as it is; the types are in data-generators.d.ts). Each takes
// overrides for what a test cares about.

export function makeStatus(overrides = {}) {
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

// Twenty-four hours with the given seconds per category (`Idle` counts as idle time).
export function makeHourly(categoriesByHour = {}) {
  return Array.from({ length: 24 }, (_, hour) => {
    const categories = categoriesByHour[hour] ?? {};
    const active = Object.entries(categories)
      .filter(([name]) => name !== 'Idle')
      .reduce((sum, [, seconds]) => sum + seconds, 0);
    return { hour, active_seconds: active, idle_seconds: categories.Idle ?? 0, categories };
  });
}

// A day timeline answered whole (nothing kept), as to a question without a change key it knows.
export function wholeTimeline(intervals, changeKey = '') {
  return { change_key: changeKey, kept: 0, intervals };
}

// A day with nothing recorded unless the overrides say otherwise.
export function makeSummary(overrides = {}) {
  return {
    total_active_seconds: 0,
    total_idle_seconds: 0,
    productive_percentage: 0,
    longest_core_work_streak_seconds: 0,
    context_switches_count: 0,
    context_switching_rate: 0,
    top_apps: [],
    top_categories: [],
    top_websites: [],
    hourly: makeHourly(),
    total_sessions: 0,
    ...overrides,
  };
}

let nextIntervalId = 1;

export function makeInterval(overrides = {}) {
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

// Core Work of `seconds` from `startMs`, each with an id of its own.
export function intervalAt(startMs, seconds, overrides = {}) {
  return makeInterval({
    id: nextIntervalId++,
    start_time: startMs,
    end_time: startMs + seconds * 1000,
    duration_seconds: seconds,
    window_title: 'main.cpp - quorlane',
    category: 'Core Work',
    ...overrides,
  });
}

export function makeDevice(name, overrides = {}) {
  return { device_name: name, os_platform: 'linux', interval_count: 10, last_active_ms: 0, ...overrides };
}

export function makePlatformInfo(overrides = {}) {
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

// A developer's profile; its bio looks like markup.
export function makeProfile(overrides = {}) {
  return {
    name: 'Ann   Lee',
    role: 'Senior Software Engineer',
    company: 'Morlith',
    bio: 'Deep focus creates <i>masterpieces</i>',
    avatar_base64: '',
    daily_target_hours: 6,
    ...overrides,
  };
}

// A periodic report echoing the asked days, with `activeByDay` seconds of Core Work per day.
export function makePeriodicReport(args, activeByDay = []) {
  const days = args.days.map((day, i) => {
    const active = activeByDay[i] ?? 0;
    return {
      ...day,
      active_seconds: active,
      idle_seconds: 0,
      top_app: active > 0 ? 'Visual Studio Code' : null,
      categories: active > 0 ? { 'Core Work': active } : {},
      longest_core_work_streak_seconds: Math.min(active, 1800),
      context_switches_count: 0,
      context_switching_rate: 0,
    };
  });
  const total = days.reduce((sum, d) => sum + d.active_seconds, 0);
  const peak = Math.max(0, ...days.map((d) => d.active_seconds));
  const withActive = days.filter((d) => d.active_seconds > 0).length;
  const app = {
    name: 'Visual Studio Code',
    category: 'Core Work',
    total_seconds: total,
    percentage: 100,
    session_count: 3,
  };
  const category = { category: 'Core Work', total_seconds: total, percentage: 100, color: '#1d4ed8' };
  return {
    start_ms: args.startMs,
    end_ms: args.endMs,
    summary: makeSummary({
      total_active_seconds: total,
      productive_percentage: total > 0 ? 100 : 0,
      top_apps: total > 0 ? [app] : [],
      top_categories: total > 0 ? [category] : [],
      hourly: [],
    }),
    daily_stats: days,
    daily_average_active_seconds: withActive ? Math.floor(total / withActive) : 0,
    peak_day_label: peak > 0 ? (days.find((d) => d.active_seconds === peak)?.day_label ?? null) : null,
    peak_day_active_seconds: peak,
  };
}

// Ninety-two days of a developer's record; the fifth app's name is long and looks like markup.
export function makeOverview(overrides = {}) {
  return {
    total_active_seconds: 1_131_300,
    total_idle_seconds: 86_400,
    total_days_tracked: 92,
    all_time_longest_streak_seconds: 11_460,
    peak_day_date: '2025-04-17',
    peak_day_active_seconds: 38_100,
    top_categories: [
      { category: 'Core Work', total_seconds: 520_000, percentage: 46, color: '#1d4ed8' },
      { category: 'Research & Reading', total_seconds: 250_000, percentage: 22.1, color: '#06b6d4' },
      { category: 'Communication', total_seconds: 180_000, percentage: 15.9, color: '#ea580c' },
      { category: 'Idle', total_seconds: 86_400, percentage: 0, color: '#9ca3af' },
    ],
    day_type_counts: {
      hard_work_days: 31,
      light_days: 12,
      online_days: 9,
      lazy_work_days: 4,
      zen_master_days: 11,
      offline_days: 17,
      other_days: 8,
      total_days: 92,
    },
    golden_focus_hour_start: 9,
    golden_focus_hour_end: 11,
    peak_day_of_week: 'Wednesday',
    top_apps: [
      {
        name: 'Visual Studio Code',
        category: 'Core Work',
        total_seconds: 402_000,
        percentage: 35.5,
        session_count: 910,
      },
      {
        name: 'Firefox',
        category: 'Research & Reading',
        total_seconds: 301_000,
        percentage: 26.6,
        session_count: 1200,
      },
      { name: 'Slack', category: 'Communication', total_seconds: 150_000, percentage: 13.3, session_count: 640 },
      { name: 'GNOME Terminal', category: 'Core Work', total_seconds: 98_000, percentage: 8.7, session_count: 420 },
      {
        name: '<b>Figma</b> desktop with a very long name that must be cut to fit',
        category: 'Core Work',
        total_seconds: 61_000,
        percentage: 5.4,
        session_count: 90,
      },
      { name: 'Zoom', category: 'Communication', total_seconds: 30_000, percentage: 2.7, session_count: 40 },
    ],
    top_websites: [
      { domain: 'github.com', total_seconds: 120_000, percentage: 39.9 },
      { domain: 'developer.mozilla.org', total_seconds: 80_000, percentage: 26.6 },
      { domain: 'en.cppreference.com', total_seconds: 50_000, percentage: 16.6 },
      { domain: 'youtube.com', total_seconds: 30_000, percentage: 10 },
      { domain: 'chatgpt.com', total_seconds: 21_000, percentage: 7 },
      { domain: 'news.ycombinator.com', total_seconds: 1000, percentage: 0.3 },
    ],
    ...overrides,
  };
}

// A record with nothing in it.
export function makeEmptyOverview() {
  return makeOverview({
    total_active_seconds: 0,
    total_idle_seconds: 0,
    total_days_tracked: 0,
    all_time_longest_streak_seconds: 0,
    peak_day_date: null,
    peak_day_active_seconds: 0,
    top_categories: [],
    day_type_counts: {
      hard_work_days: 0,
      light_days: 0,
      online_days: 0,
      lazy_work_days: 0,
      zen_master_days: 0,
      offline_days: 0,
      other_days: 0,
      total_days: 0,
    },
    peak_day_of_week: 'Tuesday',
    top_apps: [],
    top_websites: [],
  });
}
