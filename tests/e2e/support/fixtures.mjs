// Canned program replies for the browser tests on the fixture program: the views' start-up answers,
// and the record builders the page's unit tests use too.
import { makeSummary } from '../../../frontend/src/testing/data-generators.js';

export * from '../../../frontend/src/testing/data-generators.js';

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
    get_dashboard_summary: makeSummary(),
    get_day_timeline: [],
    ...overrides,
  };
}
