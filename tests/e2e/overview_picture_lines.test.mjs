// The overview's picture breaks and places every line of text as the page does, in chromium with a
// fixture program inside the page: with DejaVu (Debian's default sans), with URW's faces and with
// the machine's own, in both languages and themes, at 900 and 1280 px, on a lifetime of long
// names and domains. The picture's copy of the dossier is taken as the page hands it to the
// picture, laid out in the page, and its runs of text compared with the dossier's: their words,
// their place and their width.
// Needs QUORLANE_FRONTEND and QUORLANE_PAGE_DIST (the built page), fonts-urw-base35 and DejaVu.
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { describe, test } from 'node:test';
import { until } from './support/browser.mjs';
import { fixtureBrowser } from './support/fixture-session.mjs';
import { frames } from './support/fixtures.mjs';
import { longLifetime, longProfile } from './support/recorded-views.mjs';

const script = fileURLToPath(new URL('./support/picture-lines.js', import.meta.url));

// Exports the picture of the dossier and returns where its lines differ from the page's.
async function pictureFindings(page) {
  const dossier = page.getByTestId('dossier');
  await dossier.waitFor();
  await page.addScriptTag({ path: script });
  await page.evaluate(() => window.pictureLines.watch());
  const button = page.getByTestId('export-button');
  const before = await button.textContent();
  await button.click();
  // The picture is drawn on the page's stopped clock, which runs until the button says that the
  // picture was saved.
  await until(async () => {
    await page.clock.runFor(50);
    return (await button.isEnabled()) && (await button.textContent()) !== before;
  }, Boolean, 'the export', 30_000);
  return dossier.evaluate((area) => window.pictureLines.compare(area));
}

for (const fonts of ['dejavu', 'urw', 'default']) {
  describe(`${fonts} faces: the picture's lines are the page's`, () => {
    const browser = fixtureBrowser({ fonts: fonts === 'default' ? undefined : fonts });
    for (const language of ['en', 'vi']) {
      for (const width of [900, 1280]) {
        // Each language in both themes, one at each width.
        const theme = (language === 'en') === (width === 1280) ? 'light' : 'dark';
        test(`${language}, ${theme}, ${width} px`, async () => {
          const fx = await browser.open({
            replies: frames({
              get_settings: { idle_threshold_seconds: 30, autostart: false, language, theme, palette: 'default' },
              get_lifetime_overview: longLifetime(),
              get_profile: longProfile(),
            }),
            width,
            height: 1000,
            language,
            colorScheme: theme,
          });
          await fx.page.getByTestId('nav-overview').click();
          assert.deepEqual(await pictureFindings(fx.page), []);
          assert.deepEqual(fx.errors, []);
          await fx.close();
        });
      }
    }
  });
}
