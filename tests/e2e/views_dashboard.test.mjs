// The dashboard in chromium on canned program replies, where it needs a layout engine: the
// timeline's hover card placed inside the window, and the strip of a daylight-saving day in Berlin.
// Needs QUORLANE_FRONTEND (playwright-core) and QUORLANE_PAGE_DIST (the built page).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { baseReplies, intervalAt, makeSummary } from './support/fixtures.mjs';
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

describe('day timeline', () => {
  test('titles are shown as text, and the hover card stays inside the right edge', async () => {
    const hostile = '<img src=x onerror="window.pwned=1"><b>bold</b>';
    const { page, context } = await dashboard(
      {
        get_dashboard_summary: makeSummary({ total_active_seconds: 1200 }),
        get_day_timeline: [
          intervalAt(at(9), 600, { window_title: hostile, app_name: '<i>App</i>' }),
          intervalAt(at(23, 40), 1200, { site_domain: 'github.com', app_name: 'Mozilla Firefox', category: 'Research & Reading' }),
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
    const { page, context, calls } = await open(baseReplies({ get_day_timeline: [intervalAt(noon, 3600)] }), { nowMs: now });
    await page.getByTestId('track-slice').waitFor();
    const [{ args: asked }] = await calls('get_dashboard_summary');
    assert.equal(asked.startMs, midnight);
    assert.equal(asked.endMs, midnight + 23 * 3600_000 - 1);
    const left = await page.getByTestId('track-slice').evaluate((el) => parseFloat(el.style.left));
    assert.ok(Math.abs(left - (11 / 23) * 100) < 0.001, `left ${left}`);
    await context.close();
  });
});
