// A lifetime overview and a profile as the program answers them, for the page's view tests and
// the screenshot tool. Each takes overrides for what a test cares about.

export function lifetimeOverview(overrides = {}) {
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
      { name: 'Visual Studio Code', category: 'Core Work', total_seconds: 402_000, percentage: 35.5, session_count: 910 },
      { name: 'Firefox', category: 'Research & Reading', total_seconds: 301_000, percentage: 26.6, session_count: 1200 },
      { name: 'Slack', category: 'Communication', total_seconds: 150_000, percentage: 13.3, session_count: 640 },
      { name: 'GNOME Terminal', category: 'Core Work', total_seconds: 98_000, percentage: 8.7, session_count: 420 },
      { name: '<b>Figma</b> desktop with a very long name that must be cut to fit', category: 'Core Work', total_seconds: 61_000, percentage: 5.4, session_count: 90 },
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

export function userProfile(overrides = {}) {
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
