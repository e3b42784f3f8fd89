// The page from the keyboard and at the window's default width, in chromium against the harness,
// on a day recorded on two devices with long browser titles, single-word names too wide for their
// column and a browser in front: Tab walks the history forward through every row, its focus never
// dropped to the body nor back on an element it already left, and each cut text it reaches is
// named by its whole text and shows it whole while it keeps its shape; the header keeps one row
// of at most 90 px from a 1120 px window with a browser in front, in both languages and both font
// sets; the key figures' values stay at least 16 px and a long top domain is broken, not cut.
// Needs QUORLANE_HARNESS, QUORLANE_FRONTEND, fonts-urw-base35 and DejaVu.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { fontEnvironment } from './support/fonts.mjs';
import { startHarness } from './support/harness.mjs';

const START = Date.UTC(2025, 2, 4, 8, 0, 0);
const minute = 60_000;
// Browsers on long titles, names of one long word, and a long domain that takes most of the day.
const plan = [
  ['telegram-desktop', 'Telegram Desktop — Nhóm dự án Quorlane (1.254 tin nhắn chưa đọc)'],
  ['firefox', 'Show HN: A tiny activity tracker that keeps everything local - news.ycombinator.com — Mozilla Firefox'],
  ['chrome', 'javascript - How do I return the response from an asynchronous call? - Stack Overflow - Google Chrome'],
  ['libreoffice-calc', 'Bảng chi phí quý ba năm 2025 — phiên bản cuối cùng đã duyệt.ods - LibreOffice Calc'],
  ['gnome-system-monitor', 'System Monitor'],
  ['firefox', 'Ask HN: How do you keep track of where your working day goes? - news.ycombinator.com — Mozilla Firefox'],
  ['telegram-desktop', 'Telegram Desktop — Ana Nguyễn'],
  ['code', 'use-keyboard-pick.ts - quorlane - Visual Studio Code'],
];
const fronts = {
  chrome: ['chrome', 'javascript - How do I return the response from an asynchronous call? - Stack Overflow - Google Chrome'],
  firefox: ['firefox', 'Array.prototype.flatMap() - JavaScript | MDN — Mozilla Firefox'],
};

let harness;
let recordedUntil;
const browsers = {};

// Three rounds of the plan, the long domain's slices the longest; then the same day again on a
// second device, through a backup import, so that the header shows the device list.
async function recordDay() {
  let at = START;
  for (let round = 0; round < 3; round++) {
    for (const [process, title] of plan) {
      await harness.sampleAt(at, process, title);
      at += (title.includes('news.ycombinator.com') ? 25 : 6) * minute;
    }
  }
  const backup = JSON.parse(await harness.ipc('export_backup_data'));
  for (const row of backup.intervals) {
    row.device_name = 'travel-laptop';
    row.start_time -= 4 * 3600_000;
    row.end_time -= 4 * 3600_000;
  }
  await harness.ipc('import_backup_data', { jsonContent: JSON.stringify(backup) });
  return at;
}

before(async () => {
  harness = await startHarness(START);
  recordedUntil = await recordDay();
  for (const fonts of ['urw', 'dejavu']) browsers[fonts] = await launchBrowser({ env: fontEnvironment(fonts) });
});

after(async () => {
  for (const browser of Object.values(browsers)) await browser.close();
  harness?.stop();
});

// A browser comes to the front (`front` of `fronts`), then the page opens in `language` at `width`.
async function openPage({ fonts = 'urw', language = 'en', width, height = 800, front = 'chrome' }) {
  recordedUntil += minute;
  await harness.sampleAt(recordedUntil, ...fronts[front]);
  await harness.ipc('harness_set_now', { nowMs: recordedUntil + minute });
  await harness.ipc('save_settings', { idleThresholdSeconds: 30, autostart: false, language, theme: 'light' });
  const context = await browsers[fonts].newContext({ viewport: { width, height }, timezoneId: 'UTC', locale: 'en-US' });
  const page = await context.newPage();
  await page.clock.install({ time: recordedUntil + minute });
  await page.goto(`${harness.baseUrl}/`);
  await page.locator(`html[lang="${language}"]`).waitFor({ state: 'attached' });
  await page.getByTestId('status-app').filter({ hasText: front === 'chrome' ? 'Google Chrome' : 'Mozilla Firefox' }).waitFor();
  return { page, close: () => context.close() };
}

// What has the focus after a Tab: the element (a handle), its place among the history rows, and
// for a cut text its name, tooltip and whether its whole-text card shows it.
function focusFacts() {
  const el = document.activeElement;
  const rows = [...document.querySelectorAll('[data-testid="history-row"]')];
  const card = document.querySelector('[data-testid="full-text-card"]');
  return {
    tag: el?.tagName ?? 'none',
    testId: el?.dataset?.testid ?? null,
    row: rows.findIndex((row) => row.contains(el)),
    cut: el?.dataset?.cut === 'true',
    name: el?.getAttribute('aria-label') ?? null,
    title: el?.title ?? null,
    text: el?.textContent ?? null,
    card: card && getComputedStyle(card).visibility !== 'hidden' ? card.textContent : null,
  };
}

// Presses Tab from the history's search box until the pager's first button, recording each stop.
async function walkHistory(page) {
  await page.getByTestId('history-search').focus();
  const stops = [];
  for (let i = 0; i < 200; i++) {
    await page.keyboard.press('Tab');
    const handle = await page.evaluateHandle(() => document.activeElement);
    const facts = await page.evaluate(focusFacts);
    stops.push({ handle, ...facts });
    if (facts.row < 0 && stops.some((s) => s.row >= 0)) break;
  }
  return stops;
}

describe('Tab walks the history forward, its focus kept on cut texts', () => {
  const cases = [
    { width: 900, search: '' },
    { width: 1000, search: 'telegram' },
    { width: 1000, search: '' },
    { width: 1120, search: '' },
  ];
  for (const { width, search } of cases) {
    test(`${width} px${search ? `, searched for "${search}"` : ''}`, async () => {
      const { page, close } = await openPage({ width });
      await page.getByTestId('nav-activity').click();
      await page.getByTestId('history-row').first().waitFor();
      if (search) {
        await page.getByTestId('history-search').fill(search);
        await page.waitForFunction(() => document.querySelector('[data-testid="history-row"]')?.textContent.includes('Telegram'));
      }
      const stops = await walkHistory(page);
      const rows = await page.getByTestId('history-row').count();
      assert.deepEqual(stops.filter((s) => s.tag === 'BODY' || s.tag === 'none').map((s) => s.testId), []);
      // Each stop is new and comes after the one before it in the page.
      for (let i = 1; i < stops.length; i++) {
        const order = await page.evaluate(([a, b]) => a.compareDocumentPosition(b), [stops[i - 1].handle, stops[i].handle]);
        assert.ok(order & 4, `stop ${i} (${stops[i].testId}) is not after stop ${i - 1} (${stops[i - 1].testId})`);
      }
      const cut = stops.filter((s) => s.row >= 0);
      assert.ok(cut.length >= 3, `only ${cut.length} cut texts on the page`);
      assert.ok(new Set(cut.map((s) => s.row)).size >= Math.min(3, rows), 'the cut texts of several rows are reached');
      for (const stop of cut) {
        assert.ok(stop.cut, `${stop.testId} took focus without being cut`);
        assert.equal(stop.name, stop.text);
        assert.equal(stop.title, stop.text);
        assert.equal(stop.card, stop.text);
      }
      await close();
    });
  }
});

describe('the header keeps one row of at most 90 px with a browser in front at 1120 px', () => {
  for (const fonts of ['urw', 'dejavu']) {
    for (const language of ['en', 'vi']) {
      test(`${fonts}, ${language}`, async () => {
        const found = [];
        for (const front of Object.keys(fronts)) {
          const { page, close } = await openPage({ fonts, language, width: 1120, front });
          await page.getByTestId('device-select').waitFor();
          const header = await page.getByTestId('header').evaluate((el) => {
            const [card, buttons] = el.children;
            return {
              height: Math.round(el.getBoundingClientRect().height),
              oneRow: buttons.getBoundingClientRect().top < card.getBoundingClientRect().bottom,
              // The name and its category on one line: neither lies below the other.
              firstLine: [...el.querySelector('[data-testid="status-app"]').parentElement.children].every(
                (part, _, [name]) => part.getBoundingClientRect().top < name.getBoundingClientRect().bottom,
              ),
            };
          });
          if (header.height > 90 || !header.oneRow || !header.firstLine) found.push({ front, ...header });
          await close();
        }
        assert.deepEqual(found, []);
      });
    }
  }
});

describe('key figures stay legible and the top domain whole', () => {
  for (const width of [900, 1120, 1280, 1920]) {
    test(`${width} px`, async () => {
      const { page, close } = await openPage({ width, height: 1000 });
      const site = page.getByTestId('figure-topSite-value');
      await site.filter({ hasText: 'news.ycombinator.com' }).waitFor();
      const values = await page.getByTestId('key-figures').evaluate((grid) =>
        [...grid.querySelectorAll('[data-testid$="-value"]')].map((v) => ({
          id: v.dataset.testid,
          size: parseFloat(getComputedStyle(v).fontSize),
        })),
      );
      assert.equal(values.length, 7);
      assert.deepEqual(values.filter((v) => v.size < 16), []);
      const shown = await site.evaluate((el) => ({ cut: el.scrollWidth > el.clientWidth + 1, tabIndex: el.tabIndex }));
      assert.deepEqual(shown, { cut: false, tabIndex: -1 });
      await close();
    });
  }
});
