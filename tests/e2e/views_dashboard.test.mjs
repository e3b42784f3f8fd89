// The dashboard in chromium on canned program replies: the goal row, the key figures' forms, the
// day drawings and their hover cards, a daylight-saving day in Berlin, the empty and failed forms.
// Needs QUORLANE_FRONTEND (playwright-core) and QUORLANE_PAGE_DIST (the built page).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { baseReplies, hourly, interval, summary } from './support/fixtures.mjs';
import { fixturePages } from './support/fixture-session.mjs';

const open = fixturePages();

// Wednesday 4 June 2025, 15:00 in Berlin (UTC+2).
const NOW = Date.UTC(2025, 5, 4, 13, 0);
const DAY_START = Date.UTC(2025, 5, 3, 22, 0);
const at = (hours, minutes = 0) => DAY_START + (hours * 60 + minutes) * 60_000;

async function dashboard(replies, options = {}) {
  const opened = await open(baseReplies(replies), { nowMs: NOW, ...options });
  await opened.page.getByTestId('dashboard').waitFor();
  return opened;
}

const text = (page, id) => page.getByTestId(id).first().textContent();

describe('goal row', () => {
  for (const { name, active, target, pill, reached, width } of [
    { name: '5 h of 6 h', active: 5 * 3600, target: 6, pill: '83%', reached: 'false', width: '83%' },
    { name: 'exactly 6 h', active: 6 * 3600, target: 6, pill: 'Goal reached', reached: 'true', width: '100%' },
    { name: '9 h, capped', active: 9 * 3600, target: 6, pill: 'Goal reached', reached: 'true', width: '100%' },
    { name: 'a target of 0 keeps 6 h', active: 3 * 3600, target: 0, pill: '50%', reached: 'false', width: '50%' },
  ]) {
    test(name, async () => {
      const { page, context } = await dashboard({
        get_dashboard_summary: summary({ total_active_seconds: active }),
        get_profile: { daily_target_hours: target },
      });
      await page.getByTestId('goal-pill').filter({ hasText: pill }).waitFor();
      assert.equal(await page.getByTestId('goal-row').getAttribute('data-reached'), reached);
      assert.equal(await page.getByTestId('goal-bar').evaluate((el) => el.style.width), width);
      assert.equal(await page.getByTestId(reached === 'true' ? 'goal-icon-reached' : 'goal-icon-target').count(), 1);
      await context.close();
    });
  }

  test('a fractional target shows as written', async () => {
    const { page, context } = await dashboard({
      get_dashboard_summary: summary({ total_active_seconds: 3600 }),
      get_profile: { daily_target_hours: 7.5 },
    });
    await page.getByTestId('goal-row').filter({ hasText: '/ 7.5h' }).waitFor();
    await context.close();
  });
});

describe('key figures', () => {
  test('switching shows the raw count until 15 active minutes, then the rate', async () => {
    const { page, context } = await dashboard({
      get_dashboard_summary: summary({ total_active_seconds: 600, context_switches_count: 4 }),
    });
    await page.getByTestId('figure-switching-value').filter({ hasText: /^4$/ }).waitFor();
    assert.equal(await text(page, 'figure-switching-caption'), 'Measuring (< 15m)');
    await context.close();

    const later = await dashboard({
      get_dashboard_summary: summary({ total_active_seconds: 1800, context_switches_count: 4, context_switching_rate: 8 }),
    });
    await later.page.getByTestId('figure-switching-value').filter({ hasText: '8/h' }).waitFor();
    assert.equal(await text(later.page, 'figure-switching-caption'), '4 • Deep flow');
    await later.context.close();
  });

  test('"Other Websites" is translated in the web card only', async () => {
    const sites = [
      { domain: 'Other Websites', total_seconds: 1200, percentage: 60 },
      { domain: 'github.com', total_seconds: 800, percentage: 40 },
    ];
    const { page, context } = await dashboard(
      { get_dashboard_summary: summary({ total_active_seconds: 2000, top_websites: sites }) },
      { language: 'vi' },
    );
    await page.getByTestId('figure-topSite-value').filter({ hasText: 'Other Websites' }).waitFor();
    const names = await page.getByTestId('web-activity-row').getByTestId('row-name').allTextContents();
    assert.equal(names.length, 2);
    assert.notEqual(names[0], 'Other Websites');
    assert.equal(names[1], 'github.com');
    // The date stays US English in Vietnamese.
    assert.equal(await text(page, 'day-date'), 'Wed, Jun 4, 2025');
    await context.close();
  });

  test('a day with only idle time', async () => {
    const { page, context } = await dashboard({
      get_dashboard_summary: summary({ total_idle_seconds: 1200, productive_percentage: 100 }),
    });
    await page.getByTestId('figure-focus-value').filter({ hasText: '100%' }).waitFor();
    assert.equal(await text(page, 'figure-active-caption'), '0% of tracked time');
    assert.equal(await text(page, 'figure-switching-value'), '—');
    assert.equal(await text(page, 'figure-switching-caption'), 'No activity recorded');
    await context.close();
  });
});

describe('without data', () => {
  test('a failed fetch still draws the day card, empty figures and lists, no hourly or category card', async () => {
    const { page, context } = await dashboard({
      get_dashboard_summary: { err: 'database is locked' },
      get_profile: { err: 'no profile' },
    });
    await page.getByTestId('day-header').waitFor();
    assert.equal(await text(page, 'goal-pill'), '0%');
    assert.equal(await page.getByTestId('goal-row').filter({ hasText: '/ 6h' }).count(), 1);
    assert.equal(await text(page, 'figure-topApp-value'), '—');
    assert.equal(await page.getByTestId('figure-topApp-value').getAttribute('title'), 'None');
    assert.equal(await page.getByTestId('day-timeline').filter({ hasText: 'No activity recorded for this period' }).count(), 1);
    assert.equal(await page.getByTestId('top-apps').filter({ hasText: 'No applications recorded in this period' }).count(), 1);
    assert.equal(await page.getByTestId('hourly-chart').count(), 0);
    assert.equal(await page.getByTestId('category-card').count(), 0);
    await context.close();
  });

  test('an empty day shows placeholders in the hourly chart and no category picture', async () => {
    const { page, context } = await dashboard({});
    await page.getByTestId('hourly-chart').waitFor();
    assert.equal(await page.getByTestId('hour-bar').count(), 0);
    assert.equal(await page.getByTestId('category-card').filter({ hasText: 'No categories recorded in this period' }).count(), 1);
    await context.close();
  });
});

describe('day drawings', () => {
  test('hourly columns: older names fill the bar but get no segment; hover card lists segments', async () => {
    const { page, context } = await dashboard({
      get_dashboard_summary: summary({
        total_active_seconds: 3600 + 1800 + 30,
        hourly: hourly({ 9: { Development: 3000, 'Core Work': 600 }, 10: { Development: 1800 }, 11: { Gaming: 30 } }),
      }),
    });
    const column = (hour) => page.locator(`[data-testid="hour-column"][data-hour="${hour}"]`);
    await column(9).getByTestId('hour-bar').waitFor();
    assert.equal(await column(9).getByTestId('hour-bar').getAttribute('data-height'), '100.00');
    assert.deepEqual(await column(9).getByTestId('hour-segment').evaluateAll((els) => els.map((e) => e.dataset.category)), ['Core Work']);
    assert.equal(await column(10).getByTestId('hour-segment').count(), 0);
    assert.equal(await column(11).getByTestId('hour-bar').getAttribute('data-height'), '5.00');

    await column(10).hover();
    const card = page.getByTestId('hourly-hover');
    await card.filter({ hasText: '10:00 – 11:00' }).waitFor();
    assert.match(await card.textContent(), /No active work during this hour/);
    await column(23).hover();
    await card.filter({ hasText: '23:00 – 00:00' }).waitFor();
    await context.close();
  });

  test('the category card counts only its eight names and links its pictures by the hovered one', async () => {
    const { page, context } = await dashboard({
      get_dashboard_summary: summary({
        total_active_seconds: 3000,
        total_idle_seconds: 600,
        top_categories: [
          { category: 'Development', total_seconds: 3000, percentage: 83.3, color: '#1d4ed8' },
          { category: 'Idle', total_seconds: 600, percentage: 16.7, color: '#9ca3af' },
        ],
      }),
    });
    const tiles = page.getByTestId('category-tile');
    await tiles.first().waitFor();
    assert.deepEqual(await tiles.getByTestId('category-tile-pct').allTextContents(), ['0%', '0%', '0%', '0%', '0%', '0%', '0%', '100%']);
    // An empty tile is marked by a dashed border (its text keeps full contrast).
    assert.equal(await tiles.nth(0).evaluate((el) => el.classList.contains('border-dashed')), true);
    assert.equal(await tiles.nth(7).evaluate((el) => el.classList.contains('border-dashed')), false);
    assert.equal(await page.getByTestId('donut-arc').count(), 1);
    assert.equal(await page.getByTestId('donut-total').textContent(), '10m');
    await tiles.nth(7).hover();
    await page.getByTestId('category-card').filter({ hasText: 'Away / Idle10m100%' }).waitFor();
    await tiles.nth(0).hover();
    assert.equal(await tiles.nth(0).evaluate((el) => el.classList.contains('border-dashed')), false);
    assert.equal(await page.getByTestId('donut-arc').getAttribute('opacity'), '0.4');
    await context.close();
  });

  test('titles are shown as text, and the hover card stays inside the right edge', async () => {
    const hostile = '<img src=x onerror="window.pwned=1"><b>bold</b>';
    const { page, context } = await dashboard(
      {
        get_dashboard_summary: summary({ total_active_seconds: 1200 }),
        get_day_timeline: [
          interval(at(9), 600, { window_title: hostile, app_name: '<i>App</i>' }),
          interval(at(23, 40), 1200, { site_domain: 'github.com', app_name: 'Mozilla Firefox', category: 'Research & Reading' }),
        ],
      },
      { viewport: { width: 1000, height: 800 } },
    );
    const slices = page.getByTestId('track-slice');
    await slices.first().waitFor();
    await slices.nth(0).hover();
    const card = page.getByTestId('timeline-hover');
    assert.equal(await card.getByTestId('hover-title').textContent(), hostile);
    assert.equal(await card.getByTestId('hover-app').textContent(), '<i>App</i>');
    assert.equal(await page.locator('#root img[src="x"], body > [role=tooltip] img, [role=tooltip] b').count(), 0);
    assert.equal(await page.evaluate(() => window.pwned), undefined);

    await slices.nth(1).hover();
    await card.filter({ hasText: 'Domain: github.com' }).waitFor();
    const box = await card.boundingBox();
    assert.equal(Math.round(box.x), 1000 - 280 - 16);
    // The hovered slice is lit over its own place; the strip's empty part and leaving it clear both.
    const highlight = page.getByTestId('track-slice-highlight');
    assert.equal(await highlight.evaluate((el) => el.style.left), await slices.nth(1).evaluate((el) => el.style.left));
    const strip = await slices.nth(0).evaluate((el) => el.parentElement.getBoundingClientRect().toJSON());
    await page.mouse.move(strip.x + strip.width * 0.2, strip.y + strip.height / 2);
    await card.waitFor({ state: 'detached' });
    assert.equal(await highlight.count(), 0);
    await slices.nth(0).hover();
    await card.filter({ hasText: '<i>App</i>' }).waitFor();
    await page.mouse.move(5, 5);
    await card.waitFor({ state: 'detached' });
    await context.close();
  });

  test('on the 23-hour day of the March change a slice at noon sits 11/23 along the strip', async () => {
    const now = Date.UTC(2025, 2, 30, 14, 0); // 16:00 in Berlin, summer time since 03:00
    const midnight = Date.UTC(2025, 2, 29, 23, 0);
    const noon = Date.UTC(2025, 2, 30, 10, 0);
    const { page, context, calls } = await open(baseReplies({ get_day_timeline: [interval(noon, 3600)] }), { nowMs: now });
    await page.getByTestId('track-slice').waitFor();
    const [{ args: asked }] = await calls('get_dashboard_summary');
    assert.equal(asked.startMs, midnight);
    assert.equal(asked.endMs, midnight + 23 * 3600_000 - 1);
    const left = await page.getByTestId('track-slice').evaluate((el) => parseFloat(el.style.left));
    assert.ok(Math.abs(left - (11 / 23) * 100) < 0.001, `left ${left}`);
    await context.close();
  });
});
