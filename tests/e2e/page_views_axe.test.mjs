// Every view in chromium on a recorded day, in both languages and themes, at widths from 900 to
// 1920 px, has no serious or critical finding of the accessibility engine (axe-core): contrast
// included, for the badges of every category.
// Needs QUORLANE_FRONTEND and QUORLANE_PAGE_DIST (the built page).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { findings, openRecorded, ready, views } from './support/axe-scan.mjs';
import { fixtureBrowser } from './support/fixture-session.mjs';

const fixture = fixtureBrowser();
// One page load for each language and theme; the window is resized between the widths.
const widths = [900, 1120, 1280, 1920];

// Waits for two drawn frames, past the layout that a new window size sets off.
function drawn(page) {
  return page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

describe('no serious or critical finding on any view at any width', () => {
  for (const language of ['en', 'vi']) {
    for (const theme of ['light', 'dark']) {
      test(`${language}, ${theme}`, async () => {
        const fx = await openRecorded(fixture, { language, theme });
        const { page } = fx;
        // The engine waits on timers of its own; the page's clock runs for it.
        await page.clock.resume();
        const found = {};
        for (const view of views) {
          await page.getByTestId(`nav-${view}`).click();
          await page.getByTestId(ready[view]).first().waitFor();
          for (const width of widths) {
            await page.setViewportSize({ width, height: 900 });
            await drawn(page);
            const list = await findings(page);
            if (list.length) found[`${view} ${width}`] = list;
          }
        }
        assert.deepEqual(found, {});
        await fx.close();
      });
    }
  }
});
