// The dashboard, a week report and the history against the harness, over a day recorded through
// tracker events: the page shows what the program computed from what was injected.
// Needs QUORLANE_HARNESS and QUORLANE_FRONTEND (playwright-core); drives Debian's chromium.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { startHarness } from './support/harness.mjs';
import { injectDay, realisticDay } from './support/realistic-day.mjs';
import { pauseClockAt } from './support/timing.mjs';

const ZONE = 'Europe/Berlin';
const START = Date.UTC(2025, 5, 4, 6, 0); // Wednesday 4 June 2025, 08:00 in Berlin
const DAY_START = Date.UTC(2025, 5, 3, 22, 0);
const DAY_END = DAY_START + 86_400_000 - 1;
const injectedApps = new Set([
  'Visual Studio Code',
  'Mozilla Firefox',
  'Google Chrome',
  'Slack',
  'Spotify',
  'Microsoft Word',
  'Away / Idle',
]);

let harness;
let browser;
let page;
let context;
let day;
let now;

function shortForm(seconds) {
  if (seconds < 60) return `${Math.floor(seconds)}s`;
  const h = Math.floor(seconds / 3600);
  const m = Math.floor((seconds % 3600) / 60);
  return h > 0 ? `${h}h ${m}m` : `${m}m`;
}

before(async () => {
  // The harness takes its zone from ours.
  process.env.TZ = ZONE;
  harness = await startHarness(START);
  day = realisticDay(START);
  await injectDay(harness.ipc, day.events);
  now = day.endMs + 60_000;
  await harness.ipc('harness_set_now', { nowMs: now });
  browser = await launchBrowser();
  context = await browser.newContext({ timezoneId: ZONE, locale: 'en-US', viewport: { width: 1280, height: 900 } });
  page = await context.newPage();
  await pauseClockAt(page, now);
  await page.goto(`${harness.baseUrl}/`);
});

after(async () => {
  await context?.close();
  await browser?.close();
  harness?.stop();
});

test('the dashboard shows the summary and timeline of the injected day', async () => {
  const summary = await harness.ipc('get_dashboard_summary', { startMs: DAY_START, endMs: DAY_END });
  const timeline = await harness.ipc('get_day_timeline', { startMs: DAY_START, endMs: DAY_END, limit: 3000 });
  assert.ok(timeline.length > 200, `a realistic day has hundreds of intervals, got ${timeline.length}`);
  for (const interval of timeline) assert.ok(injectedApps.has(interval.app_name), interval.app_name);

  // Everything from 08:00 to the lock at the end, less the locked lunch, is active or idle.
  const tracked = summary.total_active_seconds + summary.total_idle_seconds;
  const expected = (day.endMs - START) / 1000 - 50 * 60;
  assert.ok(Math.abs(tracked - expected) <= timeline.length, `tracked ${tracked}, expected about ${expected}`);
  assert.ok(summary.total_idle_seconds > 0);

  await page.getByTestId('figure-active-value').filter({ hasText: shortForm(summary.total_active_seconds) }).waitFor();
  assert.equal(await page.getByTestId('day-date').textContent(), 'Wed, Jun 4, 2025');
  assert.equal(await page.getByTestId('figure-topApp-value').textContent(), summary.top_apps[0].name);
  assert.equal(await page.getByTestId('track-slice').count(), timeline.length);
  assert.equal(await page.getByTestId('top-apps-row').count(), summary.top_apps.length);
  assert.equal(await page.getByTestId('category-total').textContent(), `Total Tracked Time: ${shortForm(tracked)}`);
});

test('the week report agrees with the dashboard on the day', async () => {
  await page.getByTestId('nav-reports').click();
  await page.getByTestId('report-title').filter({ hasText: 'Weekly (Jun 2 – Jun 8, 2025)' }).waitFor();
  const summary = await harness.ipc('get_dashboard_summary', { startMs: DAY_START, endMs: DAY_END });
  await page.getByTestId('report-active-value').filter({ hasText: shortForm(summary.total_active_seconds) }).waitFor();
  assert.equal(await page.getByTestId('report-peak-value').textContent(), 'Wed (4/6)');
  const rows = page.getByTestId('report-table-row');
  assert.equal(await rows.count(), 7);
  assert.match(await rows.nth(2).textContent(), new RegExp(`^Wed \\(4/6\\) \\(2025-06-04\\)${shortForm(summary.total_active_seconds)}`));
});

test('the history lists every interval of the day, titles as text', async () => {
  await page.getByTestId('nav-activity').click();
  const timeline = await harness.ipc('get_day_timeline', { startMs: DAY_START, endMs: DAY_END, limit: 3000 });
  const longEnough = timeline.filter((i) => i.duration_seconds >= 5).length;
  await page.getByTestId('history-total-value').filter({ hasText: timeline.length.toLocaleString('en-US') }).waitFor();
  assert.equal(await page.getByTestId('history-page-value').textContent(), `${longEnough} / ${timeline.length}`);

  await page.getByTestId('history-search').fill('release');
  const releases = timeline.filter((i) => i.duration_seconds >= 5 && i.window_title.toLowerCase().includes('release'));
  assert.ok(releases.length > 0);
  await page.getByTestId('history-page-value').filter({ hasText: `${releases.length} / ` }).waitFor();
  const titles = await page.getByTestId('history-title').allTextContents();
  assert.ok(titles.every((title) => title === '<b>Release</b> thread | Team - Slack'), titles.join('\n'));
  assert.equal(await page.locator('[data-testid="history-table"] b').count(), 0);
});
