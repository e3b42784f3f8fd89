// The overview in chromium against the real program (the harness, with its fake desktop) after
// three months of working days recorded through tracker events: the program is stopped and
// started again so that its daily caches hold the past days, and every figure the page shows
// agrees with what get_lifetime_overview answers.
// Needs QUORLANE_HARNESS and QUORLANE_FRONTEND.
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { startHarness } from './support/harness.mjs';

const hour = 3_600_000;
const day = 24 * hour;
// Monday 6 January 2025 (UTC, as the harness's TZ) to Friday 4 April 2025.
const FIRST_DAY = Date.UTC(2025, 0, 6);
const DAYS = 89;

// Hours after midnight at which each window comes to the front, by weekday; the day ends with a
// screen lock. Sundays stay empty.
const plans = {
  workday: [
    [9, 'code', 'store.cpp - quorlane - Visual Studio Code'],
    [13.5, 'firefox', 'Pull request #412 · morlith/quorlane · GitHub — Mozilla Firefox'],
    [14.5, 'slack', 'general | Morlith - Slack'],
    [15, null],
  ],
  friday: [
    [10, 'code', 'report.cpp - quorlane - Visual Studio Code'],
    [11.5, 'chrome', 'ChatGPT - Google Chrome'],
    [12.5, 'firefox', 'Array - JavaScript | MDN — Mozilla Firefox'],
    [13.5, 'slack', 'random | Morlith - Slack'],
    [14.5, null],
  ],
  saturday: [
    [16, 'firefox', 'Lo-fi beats - YouTube — Mozilla Firefox'],
    [19.5, 'steam', 'Steam'],
    [20.5, null],
  ],
};

function planOf(date) {
  const weekday = new Date(date).getUTCDay();
  if (weekday === 0) return [];
  if (weekday === 5) return plans.friday;
  if (weekday === 6) return plans.saturday;
  return plans.workday;
}

let harness;
let browser;
let dataDir;
let endMs;

before(async () => {
  dataDir = mkdtempSync(join(tmpdir(), 'quorlane-e2e-'));
  const first = await startHarness(FIRST_DAY + 8 * hour, { dataDir });
  for (let n = 0; n < DAYS; n++) {
    const date = FIRST_DAY + n * day;
    for (const [at, process, title] of planOf(date)) {
      const ms = date + at * hour;
      if (process) await first.sampleAt(ms, process, title);
      else {
        await first.ipc('harness_set_now', { nowMs: ms });
        await first.ipc('harness_event', { type: 'Away', reason: 'screen_locked', timestamp_ms: ms });
      }
    }
  }
  await first.exit();
  endMs = FIRST_DAY + DAYS * day + 8 * hour;
  harness = await startHarness(endMs, { dataDir });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  harness?.stop();
  if (dataDir) rmSync(dataDir, { recursive: true, force: true });
});

const short = (s) => (s < 60 ? `${Math.floor(s)}s` : s >= 3600 ? `${Math.floor(s / 3600)}h ${Math.floor((s % 3600) / 60)}m` : `${Math.floor(s / 60)}m`);
const dossier = (s) => (s >= 3600 ? `${Math.floor(s / 3600)}h ${Math.floor((s % 3600) / 60)}m` : `${Math.floor(s / 60)}m`);

test('the overview shows what the program computed over three months', async () => {
  const overview = await harness.ipc('get_lifetime_overview');
  // The recording itself, as planned: 77 days with activity, Core Work first, workdays busiest.
  assert.equal(overview.total_days_tracked, DAYS - 12);
  assert.equal(overview.top_categories[0].category, 'Core Work');
  assert.equal(overview.day_type_counts.hard_work_days, 52);
  assert.equal(overview.top_apps[0].name, 'Visual Studio Code');

  const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, timezoneId: 'UTC', locale: 'en-US' });
  const page = await context.newPage();
  await page.clock.install({ time: endMs });
  await page.clock.pauseAt(endMs + 1000);
  await page.goto(`${harness.baseUrl}/`);
  await page.getByTestId('nav-overview').click();
  await page.getByTestId('dossier').waitFor();
  const text = (id) => page.getByTestId(id).first().textContent();

  const core = overview.top_categories.find((c) => c.category === 'Core Work').total_seconds;
  const expected = {
    'persona-title': 'The Deep Architect',
    'figure-active-value': dossier(overview.total_active_seconds),
    'figure-days-value': String(overview.total_days_tracked),
    'figure-streak-value': short(overview.all_time_longest_streak_seconds),
    'figure-peak-value': overview.peak_day_date,
    'golden-hours-value': `${String(overview.golden_focus_hour_start).padStart(2, '0')}:00 – ${String(overview.golden_focus_hour_end).padStart(2, '0')}:00`,
    'peak-weekday-value': overview.peak_day_of_week,
    'deep-work-ratio-value': `${Math.round((core / overview.total_active_seconds) * 100)}%`,
    'daily-velocity-value': short(Math.round(overview.total_active_seconds / overview.total_days_tracked)),
  };
  for (const [id, value] of Object.entries(expected)) assert.equal(await text(id), value, id);
  assert.equal(await text('golden-hours-value'), '09:00 – 11:00');

  const counts = overview.day_type_counts;
  const rows = ['hard_work_days', 'light_days', 'online_days', 'zen_master_days', 'lazy_work_days', 'offline_days'];
  assert.deepEqual(
    await page.getByTestId('spectrum-count').allTextContents(),
    rows.map((r) => `${counts[r]} days (${Math.round((counts[r] / (counts.total_days || 1)) * 100)}%)`),
  );
  assert.deepEqual(
    await page.getByTestId('lifetime-app-name').allTextContents(),
    overview.top_apps.slice(0, 5).map((a) => a.name),
  );
  assert.deepEqual(
    await page.getByTestId('lifetime-site-domain').allTextContents(),
    overview.top_websites.slice(0, 5).map((w) => w.domain),
  );
  await context.close();
});
