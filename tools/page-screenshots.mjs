// Screenshots of the page against the harness after a recorded morning, at 900 and 1280 px, light
// and dark, English and Vietnamese, for looking at what was built.
// Usage: QUORLANE_HARNESS=... QUORLANE_FRONTEND=frontend node tools/page-screenshots.mjs OUT_DIR [palette]
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../tests/e2e/support/browser.mjs';
import { recordMorning, startHarness } from '../tests/e2e/support/harness.mjs';

const [outDir, palette = 'default'] = process.argv.slice(2);
mkdirSync(outDir, { recursive: true });
const start = Date.UTC(2025, 2, 4, 8, 0, 0);
const harness = await startHarness(start);
const browser = await launchBrowser();
try {
  const last = await recordMorning(harness, start);
  for (const language of ['en', 'vi']) {
    for (const theme of ['light', 'dark']) {
      await harness.ipc('save_settings', { idleThresholdSeconds: 30, autostart: false, language, theme, palette });
      for (const width of [900, 1280]) {
        const context = await browser.newContext({ viewport: { width, height: 720 }, timezoneId: 'UTC', locale: 'en-US' });
        const page = await context.newPage();
        await page.clock.install({ time: last });
        await page.goto(`${harness.baseUrl}/`);
        await page.getByTestId('status').waitFor();
        await page.locator(`html[data-palette="${palette}"]`).waitFor({ state: 'attached' });
        await page.waitForTimeout(300);
        const file = join(outDir, `${language}-${theme}-${palette}-${width}.png`);
        await page.screenshot({ path: file });
        console.log(file);
        await context.close();
      }
    }
  }
} finally {
  await browser.close();
  harness.stop();
}
