// The page at rest in chromium with a fixture program inside it: a refresh that brings the same
// day changes nothing on the page, while every real change still shows (the day's figures, a
// grown interval, the tracking state); and a page hidden to the tray asks the program nothing
// until it is shown again, when it catches up at once.
// Needs QUORLANE_FRONTEND and QUORLANE_PAGE_DIST (the built page).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { until } from './support/browser.mjs';
import { fixtureBrowser } from './support/fixture-session.mjs';
import { T0 } from './support/fixture-transport.mjs';
import { intervalAt, makeStatus, makeSummary } from './support/fixtures.mjs';

const fixture = fixtureBrowser();

const day = [
  intervalAt(T0 - 3_600_000, 1200, { id: 1 }),
  intervalAt(T0 - 2_400_000, 600, { id: 2, app_name: 'Firefox', process_name: 'firefox', site_domain: 'github.com' }),
  intervalAt(T0 - 1_800_000, 900, { id: 3 }),
];
const apps = [{ name: 'Visual Studio Code', category: 'Core Work', total_seconds: 2100, session_count: 2 }];

// Counts what changes under the main area and in the status card from now on.
function watch(page) {
  return page.evaluate(() => {
    window.__changes = { main: 0, status: 0 };
    const observe = (key, node) =>
      new MutationObserver((list) => {
        window.__changes[key] += list.length;
      }).observe(node, { subtree: true, childList: true, attributes: true, characterData: true });
    observe('main', document.querySelector('[data-testid=main]'));
    observe('status', document.querySelector('[data-testid=header]'));
  });
}
const changes = (page) => page.evaluate(() => ({ ...window.__changes }));

// Makes the page hidden or visible as a window sent to the tray and shown again does.
function setHidden(page, hidden) {
  return page.evaluate((h) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

describe('at rest', () => {
  test('the same day again changes nothing; a changed figure, interval or state shows', async () => {
    const fx = await open({
      get_dashboard_summary: { ok: makeSummary({ total_active_seconds: 2700, top_apps: apps }) },
      get_day_timeline: { ok: day },
    });
    const { page } = fx;
    await until(() => page.getByTestId('track-slice').count(), (n) => n === 3, 'three slices');
    const active = page.getByTestId('figure-active-value');
    const before = await active.textContent();
    const widths = await page.getByTestId('track-slice').evaluateAll((slices) => slices.map((s) => s.style.width));
    await watch(page);

    await page.clock.runFor(10_000);
    await until(() => fx.calls('get_day_timeline'), (calls) => calls.length >= 3, 'two refreshes');
    assert.deepEqual(await changes(page), { main: 0, status: 0 });

    await fx.reply('get_dashboard_summary', { ok: makeSummary({ total_active_seconds: 3600, top_apps: apps }) });
    await fx.reply('get_day_timeline', { ok: [...day.slice(0, 2), intervalAt(T0 - 1_800_000, 1800, { id: 3 })] });
    await page.clock.runFor(5000);
    await until(() => active.textContent(), (text) => text !== before, 'the active time to change');
    await until(
      () => page.getByTestId('track-slice').evaluateAll((slices) => slices.map((s) => s.style.width)),
      (now) => now.length === 3 && now[2] !== widths[2],
      'the grown interval to widen',
    );

    await fx.reply('get_current_status', { ok: makeStatus({ is_paused: true }) });
    await page.clock.runFor(1000);
    await until(() => page.getByTestId('status').getAttribute('data-state'), (s) => s === 'paused', 'paused');
    await fx.reply('get_current_status', { ok: makeStatus({ is_paused: false, elapsed_seconds: 126 }) });
    await page.clock.runFor(1000);
    await until(() => page.getByTestId('status-elapsed').textContent(), (t) => t === '2m 6s', 'the session time');
    assert.deepEqual(fx.errors, []);
    await fx.close();
  });

  test('hidden, the page asks nothing; shown again, it polls at once and fetches today', async () => {
    const fx = await open({});
    const { page } = fx;
    await page.clock.runFor(5000);
    const polls = (await fx.calls('get_current_status')).length;
    const fetches = (await fx.calls('get_dashboard_summary')).length;

    await setHidden(page, true);
    await fx.emit('activity-updated');
    await page.clock.runFor(60_000);
    assert.equal((await fx.calls('get_current_status')).length, polls);
    assert.equal((await fx.calls('get_dashboard_summary')).length, fetches);

    await fx.reply('get_current_status', { ok: makeStatus({ elapsed_seconds: 3600 }) });
    await setHidden(page, false);
    await until(() => page.getByTestId('status-elapsed').textContent(), (t) => t === '1h 0m 0s', 'the new status');
    await page.clock.runFor(250);
    await until(() => fx.calls('get_dashboard_summary'), (calls) => calls.length === fetches + 1, 'one fetch');
    await page.clock.runFor(5000);
    assert.ok((await fx.calls('get_current_status')).length >= polls + 6);
    assert.equal((await fx.calls('get_dashboard_summary')).length, fetches + 2);
    await fx.close();
  });
});

function open(replies) {
  return fixture.open({ replies });
}
