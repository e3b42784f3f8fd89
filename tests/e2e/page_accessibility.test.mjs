// Keyboard and screen readers, in chromium on a recorded day: every view in both languages and
// themes has no serious or critical finding of the accessibility engine (axe-core); the chart
// items with hover cards are reached from the keyboard and show the same card, beside the item
// from the first focus on and while the view scrolls; the controls the header and history offer
// have names, and keyboard focus shows.
// Needs QUORLANE_FRONTEND and QUORLANE_PAGE_DIST (the built page).
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { baseReplies, frames } from './support/fixtures.mjs';
import { fixtureBrowser } from './support/fixture-session.mjs';
import { recordedReplies } from './support/recorded-views.mjs';

const fixture = fixtureBrowser();
const require = createRequire(join(process.env.QUORLANE_FRONTEND, 'package.json'));
const axeSource = readFile(require.resolve('axe-core/axe.min.js'), 'utf8');

// Wednesday 4 June 2025, 15:00 in Berlin.
const NOW = Date.UTC(2025, 5, 4, 13, 0);
const DAY_START = Date.UTC(2025, 5, 3, 22, 0);
const views = ['dashboard', 'reports', 'activity', 'overview', 'profile', 'methodology', 'settings', 'about'];
const ready = {
  dashboard: 'hourly-chart', reports: 'daily-chart', activity: 'history-filters', overview: 'dossier',
  profile: 'profile', methodology: 'methodology', settings: 'settings-view', about: 'about',
};

function open({ language = 'en', theme = 'light', width = 1280, height = 900 } = {}) {
  const settings = { idle_threshold_seconds: 30, autostart: false, language, theme, palette: 'default' };
  return fixture.open({
    replies: frames(baseReplies({ ...recordedReplies(DAY_START), get_settings: settings })),
    time: NOW,
    width,
    height,
    colorScheme: theme,
    language,
  });
}

// `rules` limits the scan to those rules (all of them when not given).
async function findings(page, rules) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ content: await axeSource });
  const result = await page.evaluate(
    (only) => window.axe.run(document, { resultTypes: ['violations'], ...(only ? { runOnly: only } : {}) }),
    rules,
  );
  return result.violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id}: ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(' | ')}`);
}

describe('no serious or critical finding on any view', () => {
  for (const language of ['en', 'vi']) {
    for (const theme of ['light', 'dark']) {
      test(`${language}, ${theme}`, async () => {
        const fx = await open({ language, theme });
        // The engine waits on timers of its own; the page's clock runs for it.
        await fx.page.clock.resume();
        const found = {};
        for (const view of views) {
          await fx.page.getByTestId(`nav-${view}`).click();
          await fx.page.getByTestId(ready[view]).first().waitFor();
          const list = await findings(fx.page);
          if (list.length) found[view] = list;
        }
        assert.deepEqual(found, {});
        await fx.close();
      });
    }
  }
});

// The palettes change only colours, so each is scanned for contrast alone, on every view, in the
// palettes the Settings view offers, light and dark.
describe('no serious or critical contrast finding in any palette', () => {
  for (const theme of ['light', 'dark']) {
    test(theme, async () => {
      const fx = await open({ theme });
      const { page } = fx;
      await page.clock.resume();
      await page.getByTestId('nav-settings').click();
      const ids = await page
        .getByTestId('palette-grid')
        .locator('[data-testid^="palette-"]')
        .evaluateAll((buttons) => buttons.map((b) => b.dataset.testid.slice('palette-'.length)));
      assert.equal(ids.length, 12);
      const found = {};
      for (const palette of ids) {
        await page.getByTestId('nav-settings').click();
        await page.getByTestId(`palette-${palette}`).click();
        await page.locator(`html[data-palette="${palette}"]`).waitFor({ state: 'attached' });
        for (const view of views) {
          await page.getByTestId(`nav-${view}`).click();
          await page.getByTestId(ready[view]).first().waitFor();
          // Past the body's colour transition, however long a busy machine draws it.
          await page.waitForFunction(() => !document.getAnimations().some((a) => a instanceof CSSTransition));
          const list = await findings(page, ['color-contrast']);
          if (list.length) found[`${palette} ${view}`] = list;
        }
      }
      assert.deepEqual(found, {});
      await fx.close();
    });
  }
});

// Presses Tab from the navigation entry of `view` until `group` has the focus.
async function tabFromNavTo(page, view, group) {
  await page.getByTestId(`nav-${view}`).focus();
  let reached = false;
  for (let i = 0; i < 60 && !reached; i++) {
    await page.keyboard.press('Tab');
    reached = await group.evaluate((el) => el === document.activeElement);
  }
  assert.ok(reached, 'Tab never reached the chart');
}

describe('chart items from the keyboard', () => {
  const charts = [
    { view: 'dashboard', group: 'hourly-bars', card: 'hourly-hover', item: 'hour-column' },
    { view: 'dashboard', group: 'timeline-strip', card: 'timeline-hover', item: 'track-slice' },
    { view: 'reports', group: 'report-day-columns', card: 'report-day-hover', item: 'report-day-column' },
  ];
  for (const c of charts) {
    test(`${c.group}: Tab reaches it, arrows move the card, the pointer shows the same card`, async () => {
      const fx = await open();
      const { page } = fx;
      await page.getByTestId(`nav-${c.view}`).click();
      const group = page.getByTestId(c.group);
      await group.waitFor();
      await tabFromNavTo(page, c.view, group);
      assert.notEqual(await group.evaluate((el) => getComputedStyle(el).outlineStyle), 'none');
      const card = page.getByTestId(c.card);
      const first = await card.innerText();
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('ArrowRight');
      const third = await card.innerText();
      assert.notEqual(third, first);
      await page.keyboard.press('Home');
      assert.equal(await card.innerText(), first);
      await page.keyboard.press('Tab');
      assert.equal(await card.count(), 0);
      await page.getByTestId(c.item).nth(2).hover({ force: true });
      assert.equal(await card.innerText(), third);
      await fx.close();
    });
  }
});

// Waits until the card touches the item's top or bottom (10 px away) and spans its centre.
function cardBesideItem(page, card, item) {
  return page.waitForFunction(
    ([card, item]) => {
      const c = card.getBoundingClientRect();
      const i = item.getBoundingClientRect();
      const centre = i.left + i.width / 2;
      const touching = Math.abs(c.bottom + 10 - i.top) <= 1 || Math.abs(c.top - (i.bottom + 10)) <= 1;
      return touching && c.left <= centre && centre <= c.right && getComputedStyle(card).visibility !== 'hidden';
    },
    [card, item],
    { polling: 50 },
  );
}

describe('a chart card opened from the keyboard sits by its item', () => {
  // Windows low enough that the chart starts below their bottom and is scrolled into view by the
  // focus, high enough that the card fits above its item.
  const charts = [
    { view: 'dashboard', group: 'hourly-bars', card: 'hourly-hover', item: 'hour-column', width: 1280, height: 480 },
    { view: 'dashboard', group: 'timeline-strip', card: 'timeline-hover', item: 'track-slice', width: 1280, height: 420 },
    { view: 'reports', group: 'report-day-columns', card: 'report-day-hover', item: 'report-day-column', width: 900, height: 660 },
  ];
  for (const c of charts) {
    test(`${c.group}: below the fold at first focus, then while the view scrolls`, async () => {
      const fx = await open({ width: c.width, height: c.height });
      const { page } = fx;
      await page.getByTestId(`nav-${c.view}`).click();
      const group = page.getByTestId(c.group);
      await group.waitFor();
      assert.ok(await group.evaluate((el) => el.getBoundingClientRect().top > window.innerHeight));
      await tabFromNavTo(page, c.view, group);
      const card = await page.getByTestId(c.card).elementHandle();
      const item = await page.getByTestId(c.item).first().elementHandle();
      await cardBesideItem(page, card, item);
      for (const by of [40, -80]) {
        await page.getByTestId('main').evaluate((main, by) => main.scrollBy(0, by), by);
        await cardBesideItem(page, card, item);
      }
      await fx.close();
    });
  }
});

describe('names and focus of the controls', () => {
  for (const language of ['en', 'vi']) {
    test(`${language}: the device list, history search and category list are named; focus shows`, async () => {
      const fx = await open({ language });
      const { page } = fx;
      const names = { en: ['Device', 'Search window title or app...', 'Category'], vi: ['Thiết bị', null, null] };
      await page.getByTestId('device-select').waitFor();
      await page.getByTestId('nav-activity').click();
      await page.getByTestId('history-filters').waitFor();
      const seen = [];
      for (const id of ['device-select', 'history-search', 'history-category']) {
        const control = page.getByTestId(id);
        seen.push(await control.evaluate((el) => el.getAttribute('aria-label') ?? ''));
        await control.focus();
        await page.keyboard.press('Shift+Tab');
        await page.keyboard.press('Tab');
        const ring = await control.evaluate((el) => {
          const own = getComputedStyle(el);
          const box = getComputedStyle(el.closest('label') ?? el);
          return own.outlineStyle !== 'none' || box.boxShadow !== 'none';
        });
        assert.ok(ring, `${id} shows no focus`);
      }
      names[language].forEach((name, i) => (name ? assert.equal(seen[i], name) : assert.notEqual(seen[i], '')));
      await fx.close();
    });
  }
});
