// Canned program replies for the browser tests on the fixture program: the views' start-up answers
// and builders of the current status, day summaries, intervals and periodic reports.

// A command's reply as the fixture program sends it: a value is the result, `{ err }` stays an
// error; a function of the arguments is wrapped the same way around what it returns.
const frame = (value) => (value && typeof value === 'object' && 'err' in value ? value : { ok: value });

export function frames(replies) {
  return Object.fromEntries(
    Object.entries(replies).map(([command, reply]) => [
      command,
      typeof reply === 'function' ? async (args) => frame(await reply(args)) : frame(reply),
    ]),
  );
}

// The views' start: these replace or add to the fixture program's own start-up answers.
export function baseReplies(overrides = {}) {
  return {
    get_available_devices: [{ device_name: 'desk', os_platform: 'linux', interval_count: 10, last_active_ms: 0 }],
    get_settings: { idle_threshold_seconds: 30, autostart: false },
    get_earliest_timestamp: null,
    get_current_status: {
      app_name: 'Visual Studio Code',
      window_title: 'main.cpp',
      site_domain: null,
      category: 'Core Work',
      is_idle: false,
      is_paused: false,
      elapsed_seconds: 60,
      current_idle_seconds: 0,
    },
    get_company_info: { name: '', logo_url: '', website_url: '' },
    get_profile: { name: '', role: '', company: '', bio: '', avatar_base64: '', daily_target_hours: 6 },
    get_dashboard_summary: summary(),
    get_day_timeline: [],
    ...overrides,
  };
}

export function status(overrides = {}) {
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

export function hourly(categoriesByHour = {}) {
  return Array.from({ length: 24 }, (_, hour) => {
    const categories = categoriesByHour[hour] ?? {};
    const active = Object.entries(categories)
      .filter(([name]) => name !== 'Idle')
      .reduce((sum, [, s]) => sum + s, 0);
    return { hour, active_seconds: active, idle_seconds: categories.Idle ?? 0, categories };
  });
}

export function summary(fields = {}) {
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
    hourly: hourly(),
    total_sessions: 0,
    ...fields,
  };
}

let nextId = 1;
export function interval(startMs, seconds, fields = {}) {
  return {
    id: nextId++,
    start_time: startMs,
    end_time: startMs + seconds * 1000,
    duration_seconds: seconds,
    os_platform: 'linux',
    device_name: 'desk',
    process_name: 'code',
    app_name: 'Visual Studio Code',
    window_title: 'main.cpp - quorlane',
    site_domain: null,
    category: 'Core Work',
    window_state: 'normal',
    monitor_count: 1,
    end_reason: 'app_switch',
    is_idle: false,
    ...fields,
  };
}

// A periodic report echoing the asked days, with `activeByDay` seconds of Core Work per day.
export function periodicReport(args, activeByDay = []) {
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
  return {
    start_ms: args.startMs,
    end_ms: args.endMs,
    summary: summary({
      total_active_seconds: total,
      productive_percentage: total > 0 ? 100 : 0,
      top_apps: total > 0 ? [{ name: 'Visual Studio Code', category: 'Core Work', total_seconds: total, percentage: 100, session_count: 3 }] : [],
      top_categories: total > 0 ? [{ category: 'Core Work', total_seconds: total, percentage: 100, color: '#1d4ed8' }] : [],
      hourly: [],
    }),
    daily_stats: days,
    daily_average_active_seconds: withActive ? Math.floor(total / withActive) : 0,
    peak_day_label: peak > 0 ? days.find((d) => d.active_seconds === peak).day_label : null,
    peak_day_active_seconds: peak,
  };
}
