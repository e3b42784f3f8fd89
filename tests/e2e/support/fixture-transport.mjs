// A program inside the page: installed before the page script as the WebKit message handler that
// the page talks to, it answers or rejects each command by a table, can hold replies back,
// records every call with its arguments (and the file name a call to save wants) and the page's
// clock time, and emits events.
import { makeDevice, makePlatformInfo, makeStatus, makeSummary } from './fixtures.mjs';
import { pauseClockAt } from './timing.mjs';

// Runs in the page. `replies` maps a command to {ok}, {err}, "hold", or "test" for a reply the
// test computes from the arguments (through `__fixtureAnswer`).
function installFixture(replies) {
  const held = [];
  // A day's timeline given as a list is answered as the program answers a question with a change
  // key: the whole list, nothing kept.
  const asProgram = (cmd, args, frame) =>
    cmd === 'get_day_timeline' && typeof args?.changeKey === 'string' && Array.isArray(frame?.ok)
      ? { ok: { change_key: '', kept: 0, intervals: frame.ok } }
      : frame;
  const fixture = {
    replies,
    calls: [],
    held,
    answered: 0,
    opened: [],
    emit(event, payload = null) {
      window.__quorlaneDispatch?.(event, payload);
    },
    release(command, frame) {
      const index = held.findIndex((h) => h.command === command);
      if (index < 0) throw new Error(`no held call of ${command}`);
      const [call] = held.splice(index, 1);
      call.resolve(asProgram(call.command, call.args, frame));
    },
  };
  window.__fixture = fixture;
  window.open = (url, target) => {
    fixture.opened.push({ url: String(url), target });
    return null;
  };
  window.webkit = {
    messageHandlers: {
      quorlane: {
        postMessage({ cmd, args, saveAs }) {
          fixture.calls.push({ command: cmd, args, at: Date.now(), ...(saveAs === undefined ? {} : { saveAs }) });
          const reply = fixture.replies[cmd] ?? { err: `Command ${cmd} not found` };
          if (reply === 'hold') return new Promise((resolve) => held.push({ command: cmd, args, resolve }));
          if (reply === 'test') {
            return window.__fixtureAnswer(cmd, args).then((frame) => {
              fixture.answered += 1;
              return asProgram(cmd, args, frame);
            });
          }
          return Promise.resolve(asProgram(cmd, args, structuredClone(reply)));
        },
      },
    },
  };
}

const T0 = Date.UTC(2026, 0, 5, 9, 0, 0);

export function device(name, os = 'linux') {
  return makeDevice(name, { os_platform: os, interval_count: 3, last_active_ms: T0 });
}

export function defaultReplies() {
  return {
    get_available_devices: { ok: [device('desk')] },
    get_platform_info: { ok: makePlatformInfo() },
    get_settings: {
      ok: { idle_threshold_seconds: 30, autostart: false, language: 'en', theme: 'light', palette: 'default' },
    },
    get_earliest_timestamp: { ok: T0 - 86_400_000 },
    get_current_status: { ok: makeStatus() },
    get_dashboard_summary: {
      ok: makeSummary({
        total_active_seconds: 5400,
        total_idle_seconds: 600,
        productive_percentage: 80,
        longest_core_work_streak_seconds: 2400,
        context_switches_count: 12,
        context_switching_rate: 8,
        hourly: [],
        total_sessions: 9,
      }),
    },
    get_day_timeline: { ok: [] },
    get_company_info: { ok: { name: 'Morlith', logo_url: '/morlith-logo.png', website_url: 'https://www.morlith.com' } },
    save_language: { ok: null },
    save_theme: { ok: null },
    save_palette: { ok: null },
    exit_app: { ok: null },
    // A file the page hands over to be saved (its bytes in `args.base64`, its name in `saveAs`).
    save_file: { ok: null },
    'plugin:opener|open_url': { ok: null },
  };
}

// Opens the page at `width` x `height` with the fixture in place and the page's clock stopped at
// `time` (default Monday 5 January 2026, 10:00 in Berlin); timers move only when the test moves
// them. `language` is the one the page finds stored from an earlier start. A reply may be a
// function of the arguments that returns a frame: it runs in the test.
export async function openFixturePage(browser, baseUrl, options = {}) {
  const {
    width = 1280,
    height = 800,
    timezoneId = 'Europe/Berlin',
    locale = 'en-US',
    colorScheme = 'light',
    language,
    time = T0,
    replies = {},
  } = options;
  const context = await browser.newContext({
    viewport: { width, height },
    timezoneId,
    locale,
    colorScheme,
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await pauseClockAt(page, time);
  const table = { ...defaultReplies(), ...replies };
  const answers = {};
  for (const [command, reply] of Object.entries(table)) {
    if (typeof reply !== 'function') continue;
    answers[command] = reply;
    table[command] = 'test';
  }
  await page.exposeFunction('__fixtureAnswer', async (command, args) => {
    try {
      return await answers[command](args);
    } catch (error) {
      return { err: String(error) };
    }
  });
  if (language) await page.addInitScript((lang) => localStorage.setItem('quorlane_language', lang), language);
  await page.addInitScript(installFixture, table);
  await page.goto(`${baseUrl}/`);
  await page.getByTestId('sidebar').waitFor();
  return {
    page,
    context,
    errors,
    close: () => context.close(),
    // Replies computed by the test that the page has received.
    answered: () => page.evaluate(() => window.__fixture.answered),
    calls: (command) =>
      page.evaluate((c) => window.__fixture.calls.filter((call) => !c || call.command === c), command),
    reply: (command, reply) =>
      page.evaluate(([c, r]) => {
        window.__fixture.replies[c] = r;
      }, [command, reply]),
    release: (command, frame) => page.evaluate(([c, f]) => window.__fixture.release(c, f), [command, frame]),
    emit: (event, payload = null) => page.evaluate(([e, p]) => window.__fixture.emit(e, p), [event, payload]),
    opened: () => page.evaluate(() => window.__fixture.opened),
  };
}

export { T0 };
