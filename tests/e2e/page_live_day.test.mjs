// The shown day as it changes under the user, in chromium against the harness. A live refresh of
// today's history that moves, replaces (the live entry stored under its own id) or takes away the
// focused row keeps the focus on that row while it shows, else on the named table, never on the
// body; Tab goes on from the table into its rows. A day chosen while its answer is slow keeps the
// old date above the old figures until the new day's figures come, on the dashboard and in the
// history. Needs QUORLANE_HARNESS and QUORLANE_FRONTEND.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, until } from './support/browser.mjs';
import { startHarness } from './support/harness.mjs';

const START = Date.UTC(2025, 2, 4, 8, 0, 0); // Tuesday 4 March 2025, 08:00 UTC
const YESTERDAY = Date.UTC(2025, 2, 3);
const minute = 60_000;
// Four applications in turn, so that each window is a row of its own, each under its own title,
// long enough to be cut in the history's title column at every width.
const apps = ['code', 'libreoffice-calc', 'telegram-desktop', 'firefox'];
const title = (n) =>
  `Planning notes ${n}: what the team agreed for the release train, the on-call rota and the budget for the quarter`;

let harness;
let browser;
let now;
let windows = 0;

// The next window comes to the front three minutes after the last one.
async function nextWindow() {
  now += 3 * minute;
  windows += 1;
  await harness.sampleAt(now, apps[windows % apps.length], title(windows));
}

// The newest window has been in front for a minute, long enough for the history to list it.
async function settleNewest() {
  now += minute;
  await harness.ipc('harness_set_now', { nowMs: now });
}

before(async () => {
  // Yesterday: three hours in the editor, then the screen locked.
  harness = await startHarness(YESTERDAY + 8 * 3600_000);
  await harness.sampleAt(YESTERDAY + 8 * 3600_000, 'code', 'main.cpp - quorlane - Visual Studio Code');
  const locked = YESTERDAY + 11 * 3600_000;
  await harness.ipc('harness_set_now', { nowMs: locked });
  await harness.ipc('harness_event', { type: 'Away', reason: 'screen_locked', timestamp_ms: locked });
  // Today: twenty windows, the last one still in front.
  now = START - 3 * minute;
  for (let n = 0; n < 20; n++) await nextWindow();
  await settleNewest();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  harness?.stop();
});

async function openPage({ width, language = 'en', tab = 'dashboard' }) {
  await harness.ipc('save_settings', { idleThresholdSeconds: 30, autostart: false, language, theme: 'light' });
  const context = await browser.newContext({ viewport: { width, height: 900 }, timezoneId: 'UTC', locale: 'en-US' });
  const page = await context.newPage();
  await page.clock.install({ time: now });
  await page.goto(`${harness.baseUrl}/`);
  await page.locator(`html[lang="${language}"]`).waitFor({ state: 'attached' });
  if (tab !== 'dashboard') await page.getByTestId(`nav-${tab}`).click();
  return { page, close: () => context.close() };
}

// Where the focus is: its test id and name, the history row that holds it and its text.
function focusFacts() {
  const el = document.activeElement;
  const rows = [...document.querySelectorAll('[data-testid="history-row"]')];
  return {
    tag: el?.tagName ?? 'none',
    testId: el?.dataset?.testid ?? null,
    name: el?.getAttribute('aria-label') ?? null,
    row: rows.findIndex((row) => row.contains(el)),
    cut: el?.dataset?.cut === 'true',
    text: el?.dataset?.testid === 'history-title' ? el.textContent : null,
  };
}

describe('focus through a live refresh of the history', () => {
  // Rows counted from 0, newest first, 15 a page; three new windows move each row three down.
  const cases = [
    { name: 'row 13 pushed to page 2', width: 1280, language: 'en', row: 12, table: 'Activity History' },
    { name: 'row 13 pushed to page 2', width: 900, language: 'vi', row: 12, table: 'Lịch sử hoạt động' },
    { name: 'row 3 moved down the page', width: 1280, language: 'en', row: 2 },
    { name: 'the live row stored under its own id', width: 1280, language: 'en', row: 0 },
  ];
  for (const { name, width, language, row, table } of cases) {
    test(`${name}, ${width} px, ${language}`, async () => {
      const { page, close } = await openPage({ width, language, tab: 'activity' });
      const rows = page.getByTestId('history-row');
      await rows
        .first()
        .getByTestId('history-title')
        .filter({ hasText: title(windows) })
        .waitFor();
      const focused = rows.nth(row).getByTestId('history-title');
      assert.equal(await focused.getAttribute('data-cut'), 'true', 'the title is cut, so it takes focus');
      await focused.focus();
      const before = await page.evaluate(focusFacts);
      assert.equal(before.row, row);

      for (let n = 0; n < 3; n++) await nextWindow();
      await settleNewest();
      await until(
        () => rows.first().getByTestId('history-title').textContent(),
        (text) => text === title(windows),
        'the refreshed history',
        15_000,
      );
      const after = await page.evaluate(focusFacts);
      if (table) {
        assert.deepEqual(
          { tag: after.tag, testId: after.testId, name: after.name },
          { tag: 'TABLE', testId: 'history-table', name: table },
        );
        await page.keyboard.press('Tab');
        const next = await page.evaluate(focusFacts);
        assert.deepEqual({ row: next.row, cut: next.cut }, { row: 0, cut: true }, 'Tab goes on into the rows');
      } else {
        assert.deepEqual({ row: after.row, text: after.text }, { row: row + 3, text: before.text });
      }
      await close();
    });
  }
});

describe('another day chosen while its answer is slow', () => {
  const views = [
    { tab: 'dashboard', figures: ['figure-active-value', 'figure-topApp-value'] },
    { tab: 'activity', figures: ['history-total-value', 'history-active-value'] },
  ];
  for (const { tab, figures } of views) {
    test(`${tab}: "Previous Day" keeps the old date above the old figures until the new ones come`, async () => {
      const { page, close } = await openPage({ width: 1280, tab });
      const read = () =>
        page.evaluate(
          (ids) => ids.map((id) => document.querySelector(`[data-testid="${id}"]`)?.textContent ?? null),
          ['day-date', ...figures],
        );
      // Today's figures, once they came.
      const today = await until(read, ([date, first]) => date === 'Tue, Mar 4, 2025' && !/^0s?$/.test(first));

      let release;
      const gate = new Promise((resolve) => (release = resolve));
      let asked;
      const seen = new Promise((resolve) => (asked = resolve));
      await page.route('**/ipc/get_dashboard_summary', async (route) => {
        if (route.request().postDataJSON().startMs === YESTERDAY) {
          asked();
          await gate;
        }
        await route.continue();
      });
      await page.getByTestId('prev-day').click();
      await seen;
      await page.getByTestId('refresh-spinning').waitFor();
      // A few frames for anything that would draw the new date.
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      assert.deepEqual(await read(), today);

      release();
      const yesterday = await until(read, ([date]) => date === 'Mon, Mar 3, 2025');
      const expected = {
        dashboard: ['Mon, Mar 3, 2025', '3h 0m', 'Visual Studio Code'],
        activity: ['Mon, Mar 3, 2025', '1', '3h 0m'],
      };
      assert.deepEqual(yesterday, expected[tab]);
      await close();
    });
  }
});
