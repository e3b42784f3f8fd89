// The settings view in chromium against the real program (the harness, its real commands and
// database, its login entry under a temporary config folder): the backup file exported and
// imported again or into an empty program, both export buttons busy while they run, autostart and
// clearing; cloud sign-in, schedule, backup
// and restore against a fake provider; and the enterprise card of a device enrolled with a fake
// organisation's server.
// Needs QUORLANE_HARNESS, QUORLANE_PROGRAM and QUORLANE_FRONTEND; the cloud test listens on the
// sign-in port 8765.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test as nodeTest } from 'node:test';
import { promisify } from 'node:util';
import { launchBrowser, until } from './support/browser.mjs';
import { startFakeOrganisation, startFakeProvider } from './support/fake-servers.mjs';
import { startHarness } from './support/harness.mjs';
import { pauseClockAt, scaled } from './support/timing.mjs';
import { injectDay, realisticDay } from './support/realistic-day.mjs';

const test = (name, fn) => nodeTest(name, { timeout: scaled(180_000) }, fn);

// Local time is UTC+7, so just after midnight the local date is a day ahead of the UTC one.
const ZONE = 'Asia/Ho_Chi_Minh';
const DAY_START = Date.UTC(2025, 2, 4, 1, 0); // Tuesday 4 March 2025, 08:00 local
const NOW = Date.UTC(2025, 2, 4, 17, 30); // Wednesday 5 March, 00:30 local
const NOW_NAME = 'quorlane_backup_20250305_003000.qlbak';
const BACKUP_FORMAT_ERROR = 'Dữ liệu sao lưu không đúng định dạng JSON hợp lệ';

let browser;
let home;
let homeEnv;

before(async () => {
  // The harness and the enrolment take their zone from ours.
  process.env.TZ = ZONE;
  home = mkdtempSync(join(tmpdir(), 'quorlane-settings-home-'));
  homeEnv = { HOME: home, XDG_CONFIG_HOME: join(home, 'config'), XDG_DATA_HOME: join(home, 'data') };
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  if (home) rmSync(home, { recursive: true, force: true });
});

// A harness at `NOW` holding a recorded day, its page in English.
async function harnessWithDay(switches, options = {}) {
  const harness = await startHarness(DAY_START, { ...options, env: homeEnv });
  await injectDay(harness.ipc, realisticDay(DAY_START, { switches }).events);
  await harness.ipc('harness_set_now', { nowMs: NOW });
  await harness.ipc('save_settings', { idleThresholdSeconds: 30, autostart: false, language: 'en', theme: 'light', palette: 'default' });
  return harness;
}

// The settings tab on a page whose clock stands at `NOW`. Alerts are recorded and accepted.
async function openSettings(harness) {
  const context = await browser.newContext({ timezoneId: ZONE, locale: 'en-US', viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  const alerts = [];
  page.on('dialog', async (dialog) => {
    alerts.push(dialog.message());
    await dialog.accept();
  });
  await pauseClockAt(page, NOW);
  await page.goto(`${harness.baseUrl}/`);
  await page.getByTestId('nav-settings').click();
  await page.getByTestId('settings-view').waitFor();
  return { page, alerts, byId: (id) => page.getByTestId(id), close: () => context.close() };
}

// A text with every kind of blank as a plain one (the locale may put a narrow one before "AM").
const plain = (text) => text.replace(/\s/g, ' ');

const exportAll = (harness) => harness.ipc('export_backup_data', { startMs: null, endMs: null });

async function chooseFile(fx, file) {
  const [chooser] = await Promise.all([fx.page.waitForEvent('filechooser'), fx.byId('import-qlbak').click()]);
  await chooser.setFiles(file);
}

describe('backup file', () => {
  let harness;
  before(async () => {
    harness = await harnessWithDay(300);
  });
  after(() => harness?.stop());

  test('the exported file imported again finds every interval already there', async () => {
    const stored = await exportAll(harness);
    const count = JSON.parse(stored).intervals.length;
    assert.ok(count > 200, `a realistic day has hundreds of intervals, got ${count}`);
    const fx = await openSettings(harness);

    const [download] = await Promise.all([fx.page.waitForEvent('download'), fx.byId('export-qlbak').click()]);
    assert.equal(download.suggestedFilename(), NOW_NAME);
    const file = await download.path();
    assert.equal(await readFile(file, 'utf8'), stored);

    await chooseFile(fx, file);
    await fx.byId('import-dialog').waitFor();
    const values = await Promise.all(['import-total', 'import-imported', 'import-skipped', 'import-days'].map((id) => fx.byId(id).textContent()));
    assert.deepEqual(values, [count.toLocaleString('en-US'), '0', count.toLocaleString('en-US'), '0 ngày']);
    await fx.byId('import-ok').click();
    await fx.byId('import-dialog').waitFor({ state: 'detached' });
    assert.equal(await exportAll(harness), stored, 'the database is unchanged');
    assert.deepEqual(fx.alerts, []);
    await fx.close();
  });

  // The browser saves what the page downloads; the program's window saves the same text itself.
  // Each answer is held back until the button has shown it is busy: a double click meanwhile
  // sends one command and saves one file.
  test('each export button is busy while its export runs, and a double click saves one file', async () => {
    const fx = await openSettings(harness);
    const downloads = [];
    fx.page.on('download', (download) => downloads.push(download.suggestedFilename()));
    const exports = [
      { id: 'export-csv', command: 'export_csv_data', label: 'Export CSV', name: 'quorlane_export_2025-03-04.csv' },
      { id: 'export-qlbak', command: 'export_backup_data', label: 'Export .qlbak Backup', name: NOW_NAME },
    ];
    for (const { id, command, label, name } of exports) {
      let release;
      const held = new Promise((resolve) => (release = resolve));
      let calls = 0;
      await fx.page.route(`**/ipc/${command}`, async (route) => {
        calls += 1;
        await held;
        await route.continue();
      });
      const before = downloads.length;
      await fx.byId(id).dblclick();
      await until(() => fx.byId(id).getAttribute('aria-busy'), (busy) => busy === 'true', `${id} busy`);
      assert.equal(await fx.byId(id).isDisabled(), true);
      assert.equal(await fx.byId(id).textContent(), 'Exporting...');
      release();
      await until(() => downloads.length, (n) => n > before, `${id} download`);
      await until(() => fx.byId(id).getAttribute('aria-busy'), (busy) => busy === 'false', `${id} free`);
      assert.equal(await fx.byId(id).textContent(), label);
      assert.equal(calls, 1, `one ${command} for the double click`);
      assert.deepEqual(downloads.slice(before), [name]);
      await fx.page.unroute(`**/ipc/${command}`);
    }
    assert.deepEqual(fx.alerts, []);
    await fx.close();
  });

  test('a damaged file is refused with the program text and changes nothing', async () => {
    const stored = await exportAll(harness);
    const fx = await openSettings(harness);
    const damaged = stored.slice(0, Math.floor(stored.length / 2));
    await chooseFile(fx, { name: 'damaged.qlbak', mimeType: 'application/json', buffer: Buffer.from(damaged) });
    await until(() => fx.alerts, (alerts) => alerts.length === 1, 'alert');
    assert.deepEqual(fx.alerts, [`Import error: ${BACKUP_FORMAT_ERROR}`]);
    await until(() => fx.byId('import-qlbak').isDisabled(), (disabled) => !disabled, 'import button freed');
    assert.equal(await fx.byId('import-dialog').count(), 0);
    assert.equal(await exportAll(harness), stored);
    await fx.close();
  });

  test('the file imported into an empty program fills it with the same day', async () => {
    const stored = await exportAll(harness);
    const intervals = JSON.parse(stored).intervals;
    const localDate = new Intl.DateTimeFormat('en-CA', { timeZone: ZONE });
    const days = new Set(intervals.map((i) => localDate.format(i.start_time))).size;
    const empty = await startHarness(NOW, { env: homeEnv });
    try {
      await empty.ipc('save_settings', { idleThresholdSeconds: 30, autostart: false, language: 'en', theme: 'light', palette: 'default' });
      const fx = await openSettings(empty);
      await chooseFile(fx, { name: 'other-machine.qlbak', mimeType: 'application/json', buffer: Buffer.from(stored) });
      await fx.byId('import-dialog').waitFor();
      const values = await Promise.all(['import-total', 'import-imported', 'import-skipped', 'import-days'].map((id) => fx.byId(id).textContent()));
      const count = intervals.length.toLocaleString('en-US');
      assert.deepEqual(values, [count, count, '0', `${days} ngày`]);
      await fx.close();
      const day = { startMs: DAY_START - 8 * 3600_000, endMs: DAY_START + 16 * 3600_000 - 1 };
      assert.deepEqual(await empty.ipc('get_dashboard_summary', day), await harness.ipc('get_dashboard_summary', day));
    } finally {
      empty.stop();
    }
  });

  test('the autostart switch writes and removes the login entry', async () => {
    const entry = join(homeEnv.XDG_CONFIG_HOME, 'autostart', 'quorlane.desktop');
    const fx = await openSettings(harness);
    const toggle = fx.byId('autostart-switch');
    await toggle.click();
    await until(() => harness.ipc('get_settings'), (s) => s.autostart, 'autostart stored');
    assert.match(await readFile(entry, 'utf8'), new RegExp(`^Exec=.*${process.env.QUORLANE_HARNESS.split('/').at(-1)}`, 'm'));
    await toggle.click();
    await until(() => harness.ipc('get_settings'), (s) => !s.autostart, 'autostart removed');
    assert.equal(existsSync(entry), false);
    await fx.close();
  });

  test('clearing asks first, then empties the database', async () => {
    const fx = await openSettings(harness);
    await fx.byId('clear-button').click();
    await fx.byId('clear-cancel').click();
    assert.ok(JSON.parse(await exportAll(harness)).intervals.length > 0);
    await fx.byId('clear-button').click();
    await fx.byId('clear-confirm').click();
    await fx.byId('clear-button').waitFor();
    assert.deepEqual(JSON.parse(await exportAll(harness)).intervals, []);
    await fx.close();
  });
});

// The consent address the program opened after the first `seen` ones, once it has. A sign-in
// that fails before (the port taken by another program, say) fails with the view's message.
async function consentAddress(harness, fx, seen) {
  const deadline = Date.now() + scaled(30_000);
  while (Date.now() < deadline) {
    const opened = await harness.ipc('harness_opened');
    if (opened.length > seen) return new URL(opened[seen]);
    if (await fx.byId('cloud-message').count()) {
      throw new Error(`sign-in failed: ${await fx.byId('cloud-message-text').textContent()}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error('the program never opened the consent address');
}

describe('cloud backup', () => {
  const user = { email: 'anh@example.com', name: 'ánh <b>Nguyễn</b>', picture: 'https://pictures.example.test/anh.png' };
  let provider;
  let harness;
  before(async () => {
    provider = await startFakeProvider(user);
    harness = await harnessWithDay(40, { providerUrl: provider.baseUrl });
  });
  after(async () => {
    harness?.stop();
    await provider?.close();
  });

  test('sign-in through the browser, backup now, restore and disconnect', async () => {
    const fx = await openSettings(harness);
    const connect = fx.byId('google-connect');
    await connect.waitFor();
    assert.equal(await fx.byId('cloud-badge').textContent(), 'Not connected');

    const seen = (await harness.ipc('harness_opened')).length;
    await connect.click();
    // The view stays connecting while the program waits for the browser.
    const consent = await consentAddress(harness, fx, seen);
    assert.equal(await connect.textContent(), 'Đang kết nối...');
    assert.equal(await connect.isDisabled(), true);
    assert.equal(`${consent.origin}${consent.pathname}`, `${provider.baseUrl}/o/oauth2/v2/auth`);
    assert.equal(consent.searchParams.get('redirect_uri'), 'http://127.0.0.1:8765/callback');

    // The rest of the view works while the browser is out, and coming back to the view shows the
    // same sign-in instead of starting another.
    await fx.byId('threshold-60').click();
    await until(() => harness.ipc('get_settings'), (s) => s.idle_threshold_seconds === 60, 'threshold saved');
    await fx.byId('nav-dashboard').click();
    await fx.byId('settings-view').waitFor({ state: 'detached' });
    await fx.byId('nav-settings').click();
    await until(() => connect.textContent(), (text) => text === 'Đang kết nối...', 'connecting state again');
    assert.equal(await connect.isDisabled(), true);
    assert.equal((await harness.ipc('harness_opened')).length, seen + 1);

    const callback = await fetch(`http://127.0.0.1:8765/callback?code=4%2F0Ab&state=${consent.searchParams.get('state')}`);
    assert.equal(callback.status, 200);
    await fx.byId('account-name').waitFor();
    assert.equal(await fx.byId('account-name').textContent(), user.name);
    assert.equal(await fx.byId('account-email').textContent(), user.email);
    assert.equal(await fx.byId('account-badge').textContent(), 'Á');
    assert.equal(await fx.byId('settings-view').locator('b, img').count(), 0, 'names are text, no outside picture');
    assert.equal(await fx.byId('cloud-message-text').textContent(), 'Connected');
    assert.equal(await fx.byId('cloud-badge').textContent(), 'Connected');
    assert.equal(await fx.byId('last-backup').textContent(), 'Chưa có bản sao lưu nào');
    assert.match(provider.requests.find((r) => r.path === '/token').body, /code=4%2F0Ab/);

    await fx.byId('backup-now').click();
    await until(() => fx.byId('cloud-message-text').textContent(), (text) => text === 'Backup uploaded to Google Drive', 'backup message');
    assert.equal(await fx.byId('backup-now').isDisabled(), false);
    assert.deepEqual(provider.files.map((f) => f.name), [NOW_NAME]);
    assert.equal(provider.files[0].content, await exportAll(harness));
    assert.equal((await harness.ipc('google_get_status')).last_backup_time, NOW);
    assert.equal(plain(await fx.byId('last-backup').textContent()), '3/5/2025, 12:30:00 AM');

    assert.equal(await fx.byId('schedule-select').inputValue(), 'on_exit');
    await fx.byId('schedule-select').selectOption('weekly');
    await until(() => harness.ipc('google_get_status'), (s) => s.backup_schedule === 'weekly', 'schedule stored');
    await fx.byId('saved-notice').waitFor();

    // The backup just made comes back with every interval already there.
    const count = JSON.parse(provider.files[0].content).intervals.length;
    await fx.byId('restore-latest').click();
    await fx.byId('restore-confirm').click();
    await fx.byId('import-dialog').waitFor();
    const values = await Promise.all(['import-total', 'import-imported', 'import-skipped'].map((id) => fx.byId(id).textContent()));
    assert.deepEqual(values, [count.toLocaleString('en-US'), '0', count.toLocaleString('en-US')]);
    await fx.byId('import-ok').click();
    assert.equal(await fx.byId('cloud-message-text').textContent(), 'Latest backup restored');
    assert.equal(provider.files[0].content, await exportAll(harness));

    await fx.byId('google-disconnect').click();
    await fx.byId('disconnect-confirm').click();
    await connect.waitFor();
    assert.equal(await fx.byId('cloud-badge').textContent(), 'Not connected');
    assert.equal(await fx.byId('cloud-message').count(), 0);
    assert.equal((await harness.ipc('google_get_status')).is_connected, false);
    await fx.close();
  });

  test('a refused consent shows the program text and frees the button', async () => {
    const fx = await openSettings(harness);
    const connect = fx.byId('google-connect');
    const seen = (await harness.ipc('harness_opened')).length;
    await connect.click();
    const state = (await consentAddress(harness, fx, seen)).searchParams.get('state');
    const callback = await fetch(`http://127.0.0.1:8765/callback?error=access_denied&state=${state}`);
    assert.equal(await callback.text(), 'Google OAuth error: access_denied');
    await fx.byId('cloud-message-text').waitFor();
    assert.equal(await fx.byId('cloud-message-text').textContent(), 'Không nhận được mã xác thực từ Google (access_denied)');
    assert.equal(await fx.byId('cloud-message').getAttribute('data-type'), 'error');
    await until(() => connect.isDisabled(), (disabled) => !disabled, 'sign-in button freed');
    assert.equal((await harness.ipc('google_get_status')).is_connected, false);
    await fx.close();
  });
});

describe('enterprise', () => {
  const organisation = 'Acme <img src=x onerror="document.title=1"> & Co';
  let server;
  let harness;

  // The program's own command-line enrolment into the harness's data folder.
  const enroll = async (...flags) => {
    const env = { ...process.env, ...homeEnv, XDG_DATA_HOME: harness.dataDir };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    await promisify(execFile)(process.env.QUORLANE_PROGRAM, ['enroll', '--server', server.baseUrl, ...flags], { env, cwd: home });
  };

  before(async () => {
    server = await startFakeOrganisation(organisation, 'org-token-4242');
    harness = await harnessWithDay(60);
  });
  after(async () => {
    harness?.stop();
    await server?.close();
  });

  test('enrolled: the card, pausing locked or allowed, clearing protected', async () => {
    await enroll();
    let fx = await openSettings(harness);
    await fx.byId('enterprise-card').waitFor();
    assert.equal(await fx.byId('enterprise-org').textContent(), organisation);
    assert.equal(await fx.byId('settings-view').locator('img').count(), 0, 'the name is text');
    assert.equal(await fx.byId('enterprise-server').getAttribute('title'), server.baseUrl);
    assert.equal(await fx.byId('pause-locked').count(), 1);
    assert.equal(await fx.byId('pause-button').count(), 0);
    assert.equal(await fx.byId('pause-status').textContent(), 'Pausing is disabled by your organization');
    assert.equal(await fx.byId('clear-protected').count(), 1);
    assert.equal(await fx.byId('clear-button').count(), 0);
    await fx.close();

    await enroll('--allow-pause');
    fx = await openSettings(harness);
    await fx.byId('enterprise-card').waitFor();
    await fx.byId('pause-button').waitFor();
    assert.equal(await fx.byId('pause-locked').count(), 0);
    assert.equal(await fx.byId('clear-protected').count(), 1);
    for (const [button, status] of [
      ['Resume', 'Tracking is paused: nothing is being recorded'],
      ['Pause', 'Tracking is active and recording your activity'],
    ]) {
      await fx.byId('pause-button').click();
      await until(() => fx.byId('pause-status').textContent(), (text) => text === status, status);
      assert.equal(await fx.byId('pause-button').textContent(), button);
    }
    await fx.close();
  });

  test('sync now: the count for 4 s, then the server failure that stays', async () => {
    // The day goes up first, so that the program's own periodic upload waits for the interval.
    await harness.ipc('enterprise_sync_now');
    await until(() => harness.ipc('get_enterprise_status'), (s) => s.pending_count === 0, 'day uploaded');
    for (const [minute, app, title] of [
      [1, 'code', 'main.cpp - quorlane - Visual Studio Code'],
      [2, 'firefox', 'Issues · GitHub — Mozilla Firefox'],
      [3, 'slack', 'general | Team - Slack'],
    ]) {
      await harness.sampleAt(NOW + minute * 60_000, app, title);
    }
    const { pending_count: pending } = await harness.ipc('get_enterprise_status');
    assert.ok(pending > 0);
    const uploaded = server.uploads.length;

    const fx = await openSettings(harness);
    await fx.byId('enterprise-card').waitFor();
    assert.equal(plain(await fx.byId('enterprise-last-sync').textContent()), '3/5/2025, 12:30:00 AM');
    assert.equal(await fx.byId('enterprise-pending').textContent(), `${pending} records`);
    const button = fx.byId('enterprise-sync');
    const message = fx.byId('enterprise-message-text');

    await button.click();
    await message.waitFor();
    assert.equal(await message.textContent(), `Sync completed (${pending})`);
    assert.equal(await fx.byId('enterprise-message').getAttribute('data-type'), 'success');
    await until(() => fx.byId('enterprise-pending').textContent(), (text) => text === '0 records', 'status fetched again');
    assert.equal(plain(await fx.byId('enterprise-last-sync').textContent()), '3/5/2025, 12:33:00 AM');
    const sent = server.uploads.slice(uploaded);
    assert.deepEqual(sent.map((u) => u.authorization), ['Bearer org-token-4242']);
    assert.equal(sent[0].intervals.length, pending);
    await fx.page.clock.runFor(3999);
    assert.equal(await message.count(), 1);
    await fx.page.clock.runFor(1);
    await message.waitFor({ state: 'detached' });

    server.uploadStatus = 500;
    await harness.sampleAt(NOW + 4 * 60_000, 'code', 'report.ts - quorlane - Visual Studio Code');
    await button.click();
    await message.waitFor();
    assert.equal(await message.textContent(), `HTTP sync error: ${server.baseUrl}/api/v1/telemetry/intervals: status code 500`);
    assert.equal(await fx.byId('enterprise-message').getAttribute('data-type'), 'error');
    await fx.page.clock.runFor(10_000);
    assert.equal(await message.count(), 1, 'the failure stays');
    assert.equal(await button.isDisabled(), false);
    await fx.close();
  });
});
