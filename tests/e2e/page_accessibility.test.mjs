// Keyboard and screen readers, in chromium on a recorded day: every view in every palette, light
// and dark, has no serious or critical contrast finding of the accessibility engine (axe-core; the
// other rules, at every width, are page_views_axe's); the chart items with hover cards are reached
// from the keyboard and show the same card, beside the item from the first focus on and while the
// view scrolls, hidden while the item is under the sticky header; the controls the header and
// history offer have names, and keyboard focus shows.
// Needs QUORLANE_FRONTEND and QUORLANE_PAGE_DIST (the built page).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { findings, openRecorded, ready, views } from './support/axe-scan.mjs';
import { fixtureBrowser } from './support/fixture-session.mjs';

const fixture = fixtureBrowser();
const open = (options) => openRecorded(fixture, options);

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
    test(`${c.group}: below the fold at first focus, while the view scrolls, hidden under the header`, async () => {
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
      // Scrolled up under the header, still inside the window: the card hides until it is back.
      const main = page.getByTestId('main');
      const under = await main.evaluate((main, item) => {
        const by = item.getBoundingClientRect().bottom - main.getBoundingClientRect().top + 4;
        main.scrollBy(0, by);
        return by;
      }, item);
      assert.ok(await item.evaluate((el) => el.getBoundingClientRect().bottom > 0));
      await page.waitForFunction((card) => getComputedStyle(card).visibility === 'hidden', card, { polling: 50 });
      await main.evaluate((main, by) => main.scrollBy(0, -by), under);
      await cardBesideItem(page, card, item);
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
