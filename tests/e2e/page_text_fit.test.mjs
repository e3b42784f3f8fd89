// Nothing a user reads is clipped or cut, in chromium on a recorded day and lifetime, in both
// languages and themes at 900, 1120, 1280 and 1920 px (the lifetime overview up to 1280 px), drawn
// with URW's faces (Nimbus Sans, whose Vietnamese marks stand high above capitals) and with DejaVu:
// each line's glyphs inside every box that clips, and no text that holds a value wider than its
// box; only window titles and paths may be shortened, with their full text on hover and focus.
// Needs QUORLANE_FRONTEND and QUORLANE_PAGE_DIST (the built page), fonts-urw-base35 and DejaVu.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { clippedGlyphs, cutValues } from './support/cut-text.mjs';
import { baseReplies, frames } from './support/fixtures.mjs';
import { fixtureBrowser } from './support/fixture-session.mjs';
import { recordedReplies } from './support/recorded-views.mjs';

const NOW = Date.UTC(2025, 5, 4, 13, 0);
const DAY_START = Date.UTC(2025, 5, 3, 22, 0);

const views = { dashboard: 'figure-active', reports: 'report-table-row', activity: 'history-row', settings: 'settings-view', overview: 'lifetime-app' };
// The overview's grids take their last shape at 1280 px, and its layout is the same in both
// themes: it is checked up to 1280 px, English in light and Vietnamese in dark.
const overviewChecked = (language, theme, width) => width <= 1280 && (language === 'en') === (theme === 'light');
const freeTexts = ['history-title', 'status-title', 'footer-db-path'];
for (const fonts of ['urw', 'dejavu']) {
  describe(`${fonts} faces: no glyph clipped and no value cut`, () => {
    const browser = fixtureBrowser({ fonts });
    for (const language of ['en', 'vi']) {
      for (const theme of ['light', 'dark']) {
        if (fonts === 'dejavu' && (language === 'en') !== (theme === 'light')) continue;
        for (const width of [900, 1120, 1280, 1920]) {
          test(`${language}, ${theme}, ${width} px`, async () => {
            const fx = await browser.open({
              replies: frames(baseReplies({
                ...recordedReplies(DAY_START),
                get_settings: { idle_threshold_seconds: 30, autostart: false, language, theme },
              })),
              // Tall, so that every view shows whole without scrolling.
              time: NOW, width, height: 2400, language, colorScheme: theme,
            });
            const found = [];
            for (const [tab, ready] of Object.entries(views)) {
              if (tab === 'overview' && !overviewChecked(language, theme, width)) continue;
              await fx.page.getByTestId(`nav-${tab}`).click();
              await fx.page.getByTestId(ready).first().waitFor();
              await fx.page.getByTestId('status-app').waitFor();
              const glyphs = await fx.page.evaluate(clippedGlyphs);
              const cut = await fx.page.evaluate(cutValues, freeTexts);
              found.push(...glyphs.map((g) => ({ tab, ...g })), ...cut.map((c) => ({ tab, ...c })));
            }
            assert.deepEqual(found, []);
            await fx.close();
          });
        }
      }
    }
  });
}

