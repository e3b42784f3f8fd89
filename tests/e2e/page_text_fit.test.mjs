// Nothing a user reads is clipped or cut, in chromium on a recorded day on two devices and a
// lifetime, in both languages and themes at 900, 1120, 1280 and 1920 px (the lifetime overview up
// to 1280 px), drawn with URW's faces (Nimbus Sans, whose Vietnamese marks stand high above
// capitals) and with DejaVu: each line's glyphs inside every box that clips, no word broken across
// lines, and no text that holds a value wider than its box; only names, window titles and paths
// may be shortened, with their full text on hover and focus. At the window's default width the
// header keeps one row and a history row two lines; from 1280 px the seven key figures stand in
// one row.
// Needs QUORLANE_FRONTEND and QUORLANE_PAGE_DIST (the built page), fonts-urw-base35 and DejaVu.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { brokenWords, clippedGlyphs, cutValues } from './support/cut-text.mjs';
import { baseReplies, frames } from './support/fixtures.mjs';
import { fixtureBrowser } from './support/fixture-session.mjs';
import { recordedReplies } from './support/recorded-views.mjs';

const NOW = Date.UTC(2025, 5, 4, 13, 0);
const DAY_START = Date.UTC(2025, 5, 3, 22, 0);

const views = { dashboard: 'figure-active', reports: 'report-table-row', activity: 'history-row', settings: 'settings-view', overview: 'lifetime-app' };
// The overview's grids take their last shape at 1280 px, and its layout is the same in both
// themes: it is checked up to 1280 px, English in light and Vietnamese in dark.
const overviewChecked = (language, theme, width) => width <= 1280 && (language === 'en') === (theme === 'light');
const freeTexts = [
  'history-title', 'status-title', 'footer-db-path', 'status-app', 'status-domain', 'category-label', 'history-app', 'history-site',
  'row-name', 'figure-topApp-value', 'figure-topSite-value',
];

// The window's shape, found in the page (pass to page.evaluate): from the default width (1120 px)
// the header keeps one row no taller than `headerMost` and each history row two lines (the
// application over its device, the site over the title); from 1280 px the seven key figures stand
// in one row, the top website's domain whole.
function layoutFindings({ tab, width, headerMost }) {
  const found = [];
  const height = (el) => el.getBoundingClientRect().height;
  if (tab === 'dashboard' && width >= 1120) {
    const header = document.querySelector('[data-testid="header"]');
    const [card, buttons] = header.children;
    if (buttons.getBoundingClientRect().top >= card.getBoundingClientRect().bottom) found.push({ header: 'two rows' });
    if (height(header) > headerMost) found.push({ header: Math.round(height(header)) });
  }
  if (tab === 'activity' && width >= 1120) {
    for (const row of document.querySelectorAll('[data-testid="history-row"]')) {
      if (height(row) > 64) found.push({ historyRow: Math.round(height(row)), text: row.textContent });
    }
  }
  if (tab === 'dashboard' && width >= 1280) {
    const cards = [...document.querySelector('[data-testid="key-figures"]').children];
    const rows = new Set(cards.map((c) => Math.round(c.getBoundingClientRect().top))).size;
    if (cards.length !== 7 || rows !== 1) found.push({ keyFigures: cards.length, rows });
    // The top website, a domain of one word, shows whole there, though it may be cut elsewhere.
    const site = document.querySelector('[data-testid="figure-topSite-value"]');
    if (site.scrollWidth > site.clientWidth) found.push({ topSite: site.textContent, scrollWidth: site.scrollWidth, clientWidth: site.clientWidth });
  }
  return found;
}
// The header's height when its status card holds the name, its category and its site on one line
// (86 px), in both languages and font sets.
const headerMost = 90;

for (const fonts of ['urw', 'dejavu']) {
  describe(`${fonts} faces: no glyph clipped, no word broken, no value cut`, () => {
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
              const broken = await fx.page.evaluate(brokenWords);
              const layout = await fx.page.evaluate(layoutFindings, { tab, width, headerMost });
              found.push(...[...glyphs, ...cut, ...broken, ...layout].map((f) => ({ tab, ...f })));
            }
            assert.deepEqual(found, []);
            await fx.close();
          });
        }
      }
    }
  });
}

