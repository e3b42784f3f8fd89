// The page in chromium against the real program (the harness, with its fake desktop) after a
// recorded morning: what the header shows, settings stored by the program applied at start,
// choices stored back, and links handed to the program's opener.
// Needs QUORLANE_HARNESS and QUORLANE_FRONTEND.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser, until } from './support/browser.mjs';
import { recordMorning, startHarness } from './support/harness.mjs';
import { pauseClockAt } from './support/timing.mjs';

// Tuesday 4 March 2025, 08:00 UTC.
const START_MS = Date.UTC(2025, 2, 4, 8, 0, 0);
let harness;
let browser;
let lastMs;

before(async () => {
  harness = await startHarness(START_MS);
  lastMs = await recordMorning(harness, START_MS);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  harness?.stop();
});

// A page whose clock starts at the program's last sample and stands still.
async function openPage(width = 1280) {
  const context = await browser.newContext({ viewport: { width, height: 800 }, timezoneId: 'UTC', locale: 'en-US' });
  const page = await context.newPage();
  await pauseClockAt(page, lastMs + 1000);
  await page.goto(`${harness.baseUrl}/`);
  await page.getByTestId('status').waitFor();
  return { page, close: () => context.close() };
}

test('the header shows what the program records, the footer where it keeps it', async () => {
  const { page, close } = await openPage();
  assert.equal(await page.getByTestId('status-app').textContent(), 'Visual Studio Code');
  assert.equal(await page.getByTestId('status-title').textContent(), 'dashboard.tsx - quorlane - Visual Studio Code');
  assert.equal(await page.getByTestId('status').getByTestId('category-badge').textContent(), 'Core Work');
  const path = await page.getByTestId('footer-db-path').getAttribute('title');
  assert.equal(path, `${harness.dataDir}/Quorlane/quorlane.db`);
  const devices = await harness.ipc('get_available_devices');
  assert.equal(devices.length, 1);
  assert.equal(await page.getByTestId('device-chip').textContent(), devices[0].device_name);
  await close();
});

test('the language, theme and palette that the program stored win at start', async () => {
  await harness.ipc('save_settings', {
    idleThresholdSeconds: 30,
    autostart: false,
    language: 'vi',
    theme: 'dark',
    palette: 'catppuccin',
  });
  const { page, close } = await openPage(900);
  await page.getByTestId('nav-settings').filter({ hasText: 'Cài đặt' }).waitFor();
  await page.locator('html.dark[data-palette="catppuccin"]').waitFor({ state: 'attached' });

  await page.getByTestId('theme-button').click();
  await until(() => harness.ipc('get_settings'), (s) => s.theme === 'system', 'theme stored by the program');
  const settings = await harness.ipc('get_settings');
  assert.deepEqual([settings.language, settings.palette], ['vi', 'catppuccin']);
  await harness.ipc('save_settings', { idleThresholdSeconds: 30, autostart: false, language: 'en', theme: 'light', palette: 'default' });
  await close();
});

test('links go to the program opener, not into the window', async () => {
  const { page, close } = await openPage();
  const before = await harness.ipc('harness_opened');
  await page.getByTestId('company-card').click();
  const opened = await until(() => harness.ipc('harness_opened'), (o) => o.length === before.length + 1, 'opened URL');
  assert.equal(opened.at(-1), 'https://www.morlith.com');
  assert.equal(new URL(page.url()).host, new URL(harness.baseUrl).host);
  await close();
});

test('a new activity reaches the header through the event and the 250 ms gathering', async () => {
  const { page, close } = await openPage();
  await harness.sampleAt(lastMs + 500, 'slack', 'random | Morlith - Slack');
  await until(
    async () => {
      await page.clock.runFor(250);
      return page.getByTestId('status-app').textContent();
    },
    (text) => text === 'Slack',
    'Slack in the header',
  );
  assert.equal(await page.getByTestId('status').getByTestId('category-badge').textContent(), 'Communication');
  await close();
});
