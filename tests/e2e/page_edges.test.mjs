// The page at its edges in chromium, on canned program replies, where it needs the real layout
// engine: the first paint in the stored theme, palette and language, the smaller controls (the
// tooltip of a disabled step on hover, the account picture, the theme button's text on a narrow
// window), and nothing a user reads cut off (the history a table at every width; glyphs and values
// in every face: page_text_fit).
// Needs QUORLANE_FRONTEND and QUORLANE_PAGE_DIST (the built page).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { baseReplies, frames, makeSummary } from './support/fixtures.mjs';
import { launchBrowser } from './support/browser.mjs';
import { fixtureBrowser } from './support/fixture-session.mjs';
import { recordedReplies } from './support/recorded-views.mjs';

const fixture = fixtureBrowser();
const T = Date.UTC(2025, 5, 4, 10);
const NOW = Date.UTC(2025, 5, 4, 13, 0);
const DAY_START = Date.UTC(2025, 5, 3, 22, 0);
const onePixelPng = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
  'base64',
);

const open = (replies, options = {}) =>
  fixture.open({ replies: frames(baseReplies(replies)), time: T, ...options });
const text = (page, id) => page.getByTestId(id).first().textContent();

describe('first paint', () => {
  // The page script is held back, so what shows is what the window paints before React mounts.
  const cases = [
    { stored: { theme: 'light', palette: 'default', language: 'en' }, scheme: 'dark', dark: false, bg: 'rgb(248, 250, 252)', lang: 'en' },
    { stored: { theme: 'dark', palette: 'nord', language: 'vi' }, scheme: 'light', dark: true, bg: 'rgb(26, 30, 40)', lang: 'vi' },
    { stored: { theme: 'system', palette: 'forest' }, scheme: 'dark', dark: true, bg: 'rgb(4, 22, 17)', lang: 'en' },
    { stored: {}, scheme: 'light', dark: false, bg: 'rgb(248, 250, 252)', lang: 'en' },
  ];
  for (const c of cases) {
    test(`stored ${JSON.stringify(c.stored)} on a ${c.scheme} system`, async () => {
      const browser = await launchBrowser();
      const context = await browser.newContext({ colorScheme: c.scheme });
      const page = await context.newPage();
      await page.route(/\/assets\/index-[^/]*\.js$/, (route) => route.abort());
      await page.addInitScript((stored) => {
        for (const [key, value] of Object.entries(stored)) localStorage.setItem(`quorlane_${key}`, value);
      }, c.stored);
      await page.goto(`${fixture.url()}/`);
      const seen = await page.evaluate(() => ({
        dark: document.documentElement.classList.contains('dark'),
        lang: document.documentElement.lang,
        bg: getComputedStyle(document.body).backgroundColor,
        mounted: document.getElementById('root').childElementCount > 0,
      }));
      assert.deepEqual(seen, { dark: c.dark, lang: c.lang, bg: c.bg, mounted: false });
      await browser.close();
    });
  }
});

describe('smaller controls', () => {
  test('the disabled previous-day step still shows its tooltip on hover', async () => {
    const fx = await open({ get_earliest_timestamp: T - 3600_000 });
    const prev = fx.page.getByTestId('prev-day');
    await fx.page.waitForFunction(() => document.querySelector('[data-testid="prev-day"]').disabled);
    assert.equal(await prev.getAttribute('title'), 'Reached earliest recorded data');
    assert.notEqual(await prev.evaluate((el) => getComputedStyle(el).pointerEvents), 'none');
    await prev.hover();
    assert.equal(await prev.evaluate((el) => el.matches(':hover')), true);
    await fx.close();
  });

  test('the theme button keeps its text on a 900 px window', async () => {
    for (const [theme, label] of [['light', 'Light Theme'], ['dark', 'Dark Theme'], ['system', 'System Theme']]) {
      const fx = await open(
        { get_settings: { idle_threshold_seconds: 30, autostart: false, theme }, get_dashboard_summary: makeSummary() },
        { width: 900 },
      );
      const button = fx.page.getByTestId('theme-button');
      await fx.page.waitForFunction((t) => document.querySelector('[data-testid="theme-button"]').dataset.theme === t, theme);
      assert.equal((await button.innerText()).trim(), label);
      await fx.close();
    }
  });

  test('the account picture shows, with the letter badge when it fails to load', async () => {
    const picture = 'https://127.0.0.1:9/me.png';
    const status = (overrides) => ({
      is_connected: true, user_email: 'ana@example.com', user_name: 'Ana', user_picture: picture,
      backup_schedule: 'on_exit', last_backup_time: null, client_id: null, ...overrides,
    });
    const replies = {
      google_get_status: status(),
      get_enterprise_status: { is_enrolled: false, pending_count: 0, allow_pause: true, sync_interval_seconds: 300 },
    };
    for (const served of [true, false]) {
      const fx = await open(replies);
      await fx.page.route(picture, (route) =>
        served ? route.fulfill({ status: 200, contentType: 'image/png', body: onePixelPng }) : route.abort(),
      );
      await fx.page.getByTestId('nav-settings').click();
      if (served) {
        const img = fx.page.getByTestId('account-picture');
        await img.waitFor();
        await fx.page.waitForFunction(() => document.querySelector('[data-testid="account-picture"]').naturalWidth === 1);
        assert.equal(await img.getAttribute('src'), picture);
        assert.equal(await img.getAttribute('alt'), 'Ana');
        assert.equal(await fx.page.getByTestId('account-badge').count(), 0);
      } else {
        await fx.page.getByTestId('account-badge').waitFor();
        assert.equal(await text(fx.page, 'account-badge'), 'A');
        assert.equal(await fx.page.getByTestId('account-picture').count(), 0);
      }
      await fx.close();
    }
  });
});

describe('nothing a user reads is cut off', () => {
  const recorded = (width, language = 'vi') =>
    fixture.open({
      replies: frames(baseReplies({ ...recordedReplies(DAY_START), get_settings: { idle_threshold_seconds: 30, autostart: false, language } })),
      time: NOW, width, height: 900, language,
    });

  // Three key figures in a row at 900 px, seven from 1280 px, where they are narrowest.
  for (const [width, perRow, least] of [[900, 3, 170], [1280, 7, 125], [1920, 7, 125]]) {
    test(`${width} px: ${perRow} key figures in a row at least ${least} px wide, every table column within reach`, async () => {
      const fx = await recorded(width);
      const { page } = fx;
      await page.getByTestId('figure-active').waitFor();
      const boxes = await page.locator('[data-testid="key-figures"] > div').evaluateAll((els) => els.map((e) => e.getBoundingClientRect().toJSON()));
      assert.equal(boxes.length, 7);
      assert.ok(boxes.every((b) => b.width >= least), `card widths ${boxes.map((b) => b.width)}`);
      assert.equal(boxes.filter((b) => b.top === boxes[0].top).length, perRow);
      const cutValues = await page.locator('[data-testid="key-figures"] [data-cut="true"]').evaluateAll((els) =>
        els.map((e) => ({ title: e.title, focusable: e.tabIndex === 0, text: e.textContent })),
      );
      for (const cut of cutValues) assert.ok(cut.title === cut.text && cut.focusable, JSON.stringify(cut));
      for (const [tab, table] of [['activity', 'history-table'], ['reports', 'report-table']]) {
        await page.getByTestId(`nav-${tab}`).click();
        const box = page.getByTestId(table).locator('xpath=..');
        await page.getByTestId(table).locator('tbody tr').first().waitFor();
        const reach = await box.evaluate((el) => {
          const cells = [...el.querySelectorAll('tbody tr:first-child td')];
          const right = el.getBoundingClientRect().right;
          return { overflow: el.scrollWidth - el.clientWidth, beyond: cells.filter((c) => c.getBoundingClientRect().right > right + 1).length, cells: cells.length };
        });
        assert.deepEqual(reach, { overflow: 0, beyond: 0, cells: reach.cells }, `${table} at ${width}`);
      }
      await fx.close();
    });
  }

  // A status with a site, so the name, its category and the domain share the card's first line.
  const browsing = {
    app_name: 'Visual Studio Code', window_title: 'periodic_report.cpp - quorlane - Visual Studio Code',
    site_domain: 'developer.mozilla.org', category: 'Research & Reading', is_idle: false, is_paused: false,
    elapsed_seconds: 4980, current_idle_seconds: 0,
  };
  for (const language of ['en', 'vi']) {
    for (const theme of ['light', 'dark']) {
      for (const width of [900, 1280]) {
        test(`${language}, ${theme}, ${width} px: the status card and the history search read in full`, async () => {
          const fx = await fixture.open({
            replies: frames(baseReplies({
              ...recordedReplies(DAY_START),
              get_current_status: browsing,
              get_settings: { idle_threshold_seconds: 30, autostart: false, language, theme },
            })),
            time: NOW, width, height: 900, language, colorScheme: theme,
          });
          const { page } = fx;
          await page.getByTestId('nav-activity').click();
          await page.getByTestId('history-filters').waitFor();
          await page.getByTestId('status-domain').waitFor();
          const cut = await page.evaluate(() => {
            const shown = (id) => {
              const el = document.querySelector(`[data-testid="${id}"]`);
              return el.scrollWidth <= el.clientWidth;
            };
            const search = document.querySelector('[data-testid="history-search"]');
            const style = getComputedStyle(search);
            const context = document.createElement('canvas').getContext('2d');
            context.font = `${style.fontSize} ${style.fontFamily}`;
            const room = search.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
            return { app: shown('status-app'), domain: shown('status-domain'), placeholder: context.measureText(search.placeholder).width <= room };
          });
          assert.deepEqual(cut, { app: true, domain: true, placeholder: true });
          await fx.close();
        });
      }
    }
  }

  // A month's durations under its 30 narrow columns: level, not turned, and none running into the
  // next one shown, down to the smallest window.
  for (const width of [860, 900, 1120, 1920]) {
    test(`${width} px: month durations stand level and clear of each other`, async () => {
      const fx = await recorded(width, 'en');
      const { page } = fx;
      await page.getByTestId('nav-reports').click();
      await page.getByTestId('period-month').click();
      await page.getByTestId('report-day-duration').nth(29).waitFor({ state: 'attached' });
      const durations = await page.getByTestId('report-day-duration').evaluateAll((els) =>
        els.map((el) => {
          const range = document.createRange();
          range.selectNodeContents(el);
          const ink = range.getBoundingClientRect();
          const style = getComputedStyle(el);
          return {
            level: style.writingMode === 'horizontal-tb' && style.transform === 'none',
            shown: style.visibility === 'visible',
            left: ink.left,
            right: ink.right,
          };
        }),
      );
      assert.equal(durations.length, 30);
      assert.ok(durations.every((d) => d.level), 'a duration is turned');
      const shown = durations.filter((d) => d.shown);
      const clashes = shown.slice(1).filter((d, i) => d.left < shown[i].right + 1);
      assert.deepEqual(clashes, []);
      await fx.close();
    });
  }

  test('month durations stay on one line; the day card sits clear of the day it describes', async () => {
    const fx = await recorded(1280, 'en');
    const { page } = fx;
    await page.getByTestId('nav-reports').click();
    await page.getByTestId('period-month').click();
    await page.getByTestId('report-day-duration').nth(27).waitFor();
    const lines = await page.getByTestId('report-day-duration').evaluateAll((els) => els.map((e) => e.getClientRects().length));
    assert.ok(lines.every((n) => n === 1), `line boxes ${lines}`);
    await page.getByTestId('period-week').click();
    const column = page.getByTestId('report-day-column').nth(3);
    await column.scrollIntoViewIfNeeded();
    await column.hover();
    const card = page.getByTestId('report-day-hover');
    await card.waitFor();
    const [c, bar] = [await card.boundingBox(), await column.boundingBox()];
    const clear = c.y + c.height <= bar.y + 1 || c.y >= bar.y + bar.height - 1;
    assert.ok(clear, `card ${JSON.stringify(c)} over column ${JSON.stringify(bar)}`);
    await fx.close();
  });
});

describe('the account picture is named by the account', () => {
  for (const [name, alt] of [['Ana Lê', 'Ana Lê'], [null, 'Google User'], ['', 'Google User']]) {
    test(`user_name ${JSON.stringify(name)}: "${alt}"`, async () => {
      const picture = 'https://127.0.0.1:9/me.png';
      const fx = await open({
        google_get_status: {
          is_connected: true, user_email: 'ana@example.com', user_name: name, user_picture: picture,
          backup_schedule: 'on_exit', last_backup_time: null, client_id: null,
        },
      });
      await fx.page.route(picture, (route) => route.fulfill({ status: 200, contentType: 'image/png', body: onePixelPng }));
      await fx.page.getByTestId('nav-settings').click();
      const img = fx.page.getByTestId('account-picture');
      await img.waitFor();
      assert.equal(await img.getAttribute('alt'), alt);
      assert.equal(await img.evaluate((el) => el.naturalWidth), 1);
      await fx.close();
    });
  }
});

describe('the activity history is a table at every window width', () => {
  const recorded = (width, language) =>
    fixture.open({
      replies: frames(baseReplies({ ...recordedReplies(DAY_START), get_settings: { idle_threshold_seconds: 30, autostart: false, language } })),
      time: NOW, width, height: 900, language,
    });
  for (const language of ['en', 'vi']) {
    for (const width of [860, 1120, 1920]) {
      test(`${language}, ${width} px: five columns, rows as table rows, every cell inside its column`, async () => {
        const fx = await recorded(width, language);
        const { page } = fx;
        await page.getByTestId('nav-activity').click();
        await page.getByTestId('history-row').first().waitFor();
        const seen = await page.getByTestId('history-table').evaluate((table) => {
          const rows = [...table.querySelectorAll('tbody tr')];
          const overflowing = [...table.querySelectorAll('td, th')].filter((c) => c.scrollWidth > c.clientWidth + 1);
          const titles = [...table.querySelectorAll('[data-testid="history-title"]')];
          return {
            heads: [...table.querySelectorAll('thead th')].filter((th) => th.getBoundingClientRect().height > 0).length,
            display: [...new Set(rows.map((r) => getComputedStyle(r).display))],
            cells: [...new Set(rows.map((r) => r.cells.length))],
            overflowing: overflowing.map((c) => c.textContent),
            tableFits: table.getBoundingClientRect().right <= table.parentElement.getBoundingClientRect().right + 1,
            titleRoom: Math.min(...titles.map((t) => t.getBoundingClientRect().width)),
            cutTitles: titles.filter((t) => t.scrollWidth > t.clientWidth + 1).every((t) => t.title === t.textContent && t.tabIndex === 0),
          };
        });
        assert.deepEqual(
          { ...seen, titleRoom: seen.titleRoom >= 90 },
          { heads: 5, display: ['table-row'], cells: [5], overflowing: [], tableFits: true, titleRoom: true, cutTitles: true },
          JSON.stringify(seen),
        );
        await fx.close();
      });
    }
  }

  test('1120 px: one screen of the window shows at least eight events', async () => {
    const fx = await recorded(1120, 'vi');
    const { page } = fx;
    await page.getByTestId('nav-activity').click();
    await page.getByTestId('history-row').first().waitFor();
    await page.getByTestId('history-table').evaluate((table) => table.scrollIntoView({ block: 'start' }));
    const shown = await page.getByTestId('history-row').evaluateAll((rows) => {
      const main = document.querySelector('[data-testid="main"]').getBoundingClientRect();
      return rows.filter((r) => {
        const box = r.getBoundingClientRect();
        return box.top >= main.top && box.bottom <= main.bottom;
      }).length;
    });
    assert.ok(shown >= 8, `${shown} rows in view`);
    await fx.close();
  });

  test("the report's daily table keeps its eight columns from the default width up, and stacks only below", async () => {
    for (const [width, display] of [[900, 'block'], [1120, 'table-row'], [1280, 'table-row'], [1920, 'table-row']]) {
      const fx = await recorded(width, 'vi');
      const { page } = fx;
      await page.getByTestId('nav-reports').click();
      await page.getByTestId('report-table-row').first().waitFor();
      const seen = await page.getByTestId('report-table-row').evaluateAll((rows) => ({
        display: [...new Set(rows.map((r) => getComputedStyle(r).display))],
        cells: [...new Set(rows.map((r) => r.cells.length))],
      }));
      assert.deepEqual(seen, { display: [display], cells: [8] }, `${width} px`);
      await fx.close();
    }
  });
});
