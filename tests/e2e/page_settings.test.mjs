// The settings view in chromium with a fixture program inside the page, in English and
// Vietnamese, on the page's own stopped clock: what each control sends, what it shows on success
// and failure, and when its messages go away. Needs QUORLANE_FRONTEND and QUORLANE_PAGE_DIST.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { describe, test as nodeTest } from 'node:test';
import { until } from './support/browser.mjs';
import { fixtureBrowser } from './support/fixture-session.mjs';

const fixture = fixtureBrowser();

// Each test has a bound, so one that waits forever fails instead of holding up the run.
const test = (name, fn) => nodeTest(name, { timeout: 180_000 }, fn);

const texts = {
  en: {
    settings: 'Settings',
    minutes: 'minutes',
    seconds: 'seconds',
    saved: 'Settings saved successfully!',
    syncSuccess: 'Sync completed',
    connected: 'Connected',
    backupSuccess: 'Backup uploaded to Google Drive',
    restoreSuccess: 'Latest backup restored',
    connect: 'Sign in with Google',
    pauseDisabled: 'Pausing is disabled by your organization',
    never: 'Never',
  },
  vi: {
    settings: 'Cài đặt',
    minutes: 'phút',
    seconds: 'giây',
    saved: 'Đã lưu cài đặt!',
    syncSuccess: 'Đã đồng bộ xong',
    connected: 'Đã kết nối',
    backupSuccess: 'Đã sao lưu lên Google Drive',
    restoreSuccess: 'Đã khôi phục bản sao lưu mới nhất',
    connect: 'Đăng nhập bằng Google',
    pauseDisabled: 'Tổ chức của bạn không cho phép tạm dừng theo dõi',
    never: 'Chưa đồng bộ lần nào',
  },
};
const languages = ['en', 'vi'];

function googleStatus(overrides = {}) {
  return {
    is_connected: false,
    user_email: null,
    user_name: null,
    user_picture: null,
    backup_schedule: 'on_exit',
    last_backup_time: null,
    client_id: null,
    ...overrides,
  };
}

function connectedStatus(overrides = {}) {
  return googleStatus({ is_connected: true, user_email: 'ana@example.com', user_name: 'Ana', ...overrides });
}

function enterpriseStatus(overrides = {}) {
  return {
    is_enrolled: false,
    organization_name: null,
    server_url: null,
    employee_token_masked: null,
    last_sync_time: null,
    pending_count: 5,
    allow_pause: true,
    sync_interval_seconds: 300,
    ...overrides,
  };
}

function enrolled(overrides = {}) {
  return enterpriseStatus({
    is_enrolled: true,
    organization_name: 'Acme <b>Corp</b>',
    server_url: 'https://sync.acme.test/api/',
    employee_token_masked: 'abc***xyz',
    last_sync_time: null,
    allow_pause: false,
    ...overrides,
  });
}

// Opens the page in `lang` and shows the settings tab. Console errors and alerts are recorded.
async function openSettings({ lang = 'en', replies = {}, settings = {}, ...options } = {}) {
  const fx = await fixture.open({
    ...options,
    replies: {
      get_settings: {
        ok: { idle_threshold_seconds: 30, autostart: false, language: lang, theme: 'light', palette: 'default', ...settings },
      },
      google_get_status: { ok: googleStatus() },
      get_enterprise_status: { ok: enterpriseStatus() },
      save_settings: { ok: null },
      toggle_tracking: { ok: null },
      ...replies,
    },
  });
  fx.consoleErrors = [];
  fx.alerts = [];
  fx.page.on('console', (message) => {
    if (message.type() === 'error') fx.consoleErrors.push(message.text());
  });
  fx.page.on('dialog', async (dialog) => {
    fx.alerts.push(dialog.message());
    await dialog.accept();
  });
  await fx.page.getByTestId('nav-settings').filter({ hasText: texts[lang].settings }).click();
  await fx.page.getByTestId('settings-view').waitFor();
  fx.view = fx.page.getByTestId('settings-view');
  fx.byId = (id) => fx.page.getByTestId(id);
  fx.selected = async (prefix) =>
    fx.page.locator(`[data-testid^="${prefix}"][data-selected="true"]`).evaluateAll((els) => els.map((e) => e.dataset.testid));
  return fx;
}

const text = (locator) => locator.textContent();

describe('idle threshold and autostart', () => {
  for (const lang of languages) {
    test(`${lang}: threshold 90 highlights nothing; "2 minutes" saves all five fields`, async () => {
      const fx = await openSettings({ lang, settings: { idle_threshold_seconds: 90, theme: 'dark', palette: 'nord' } });
      const t = texts[lang];
      const labels = await fx.page.locator('[data-testid^="threshold-"]').evaluateAll((els) => els.map((e) => e.textContent));
      assert.deepEqual(labels, [
        `15 ${t.seconds}`, `30 ${t.seconds}`, `45 ${t.seconds}`, `1 ${t.minutes}`, `2 ${t.minutes}`, `3 ${t.minutes}`,
      ]);
      assert.deepEqual(await fx.selected('threshold-'), []);

      await fx.byId('threshold-120').click();
      const saves = await until(() => fx.calls('save_settings'), (c) => c.length === 1, 'save');
      assert.deepEqual(saves[0].args, {
        idleThresholdSeconds: 120, autostart: false, language: lang, theme: 'dark', palette: 'nord',
      });
      assert.deepEqual(await fx.selected('threshold-'), ['threshold-120']);
      const notice = fx.byId('saved-notice');
      assert.equal(await text(notice), t.saved);
      await fx.page.clock.runFor(1999);
      assert.equal(await notice.count(), 1, 'still shown just before 2 s');
      await fx.page.clock.runFor(1);
      await notice.waitFor({ state: 'detached' });
      assert.deepEqual(fx.errors, []);
      await fx.close();
    });
  }

  test('a failed save keeps the new value, logs, and shows no notice', async () => {
    const fx = await openSettings({ replies: { save_settings: { err: 'disk full' } } });
    await fx.byId('threshold-45').click();
    await until(() => fx.consoleErrors, (e) => e.some((m) => m.startsWith('Failed to save threshold:')), 'log');
    assert.deepEqual(await fx.selected('threshold-'), ['threshold-45']);
    await fx.byId('autostart-switch').click();
    await until(() => fx.consoleErrors, (e) => e.some((m) => m.startsWith('Failed to save autostart:')), 'log');
    assert.equal(await fx.byId('autostart-switch').getAttribute('aria-checked'), 'true');
    const saves = await fx.calls('save_settings');
    assert.deepEqual(saves.map((s) => [s.args.idleThresholdSeconds, s.args.autostart]), [[45, false], [45, true]]);
    assert.equal(await fx.byId('saved-notice').count(), 0);
    await fx.close();
  });

  test('the autostart label follows the platform', async () => {
    const cases = [
      { platform: { ok: { os_platform: 'windows', device_name: 'pc' } }, label: 'Launch on Windows Startup' },
      { platform: { ok: { os_platform: 'linux', device_name: 'desk' } }, label: 'Launch at System Startup' },
      { platform: { err: 'no platform' }, label: 'Launch at System Startup' },
    ];
    for (const c of cases) {
      const fx = await openSettings({ replies: { get_platform_info: c.platform } });
      await until(() => text(fx.byId('autostart-label')), (l) => l === c.label, c.label);
      await fx.close();
    }
  });
});

describe('enterprise', () => {
  const cases = [
    { name: 'not enrolled', status: enterpriseStatus(), card: false, pause: 'button', clear: 'button' },
    { name: 'enrolled, pausing allowed', status: enrolled({ allow_pause: true }), card: true, pause: 'button', clear: 'protected' },
    { name: 'enrolled, pausing locked', status: enrolled({ allow_pause: false }), card: true, pause: 'locked', clear: 'protected' },
  ];
  for (const lang of languages) {
    test(`${lang}: the card, the pause control and clearing by enrolment`, async () => {
      for (const c of cases) {
        const fx = await openSettings({ lang, replies: { get_enterprise_status: { ok: c.status } } });
        await until(() => fx.calls('get_enterprise_status'), (calls) => calls.length === 1, 'status fetch');
        await fx.byId('pause-row').waitFor();
        if (c.card) await fx.byId('enterprise-card').waitFor();
        assert.equal(await fx.byId('enterprise-card').count(), c.card ? 1 : 0, c.name);
        assert.equal(await fx.byId('pause-locked').count(), c.pause === 'locked' ? 1 : 0, c.name);
        assert.equal(await fx.byId('pause-button').count(), c.pause === 'button' ? 1 : 0, c.name);
        assert.equal(await fx.byId('clear-protected').count(), c.clear === 'protected' ? 1 : 0, c.name);
        assert.equal(await fx.byId('clear-button').count(), c.clear === 'button' ? 1 : 0, c.name);
        if (c.pause === 'locked') assert.equal(await text(fx.byId('pause-status')), texts[lang].pauseDisabled);
        if (c.card) {
          assert.equal(await text(fx.byId('enterprise-org')), 'Acme <b>Corp</b>', 'names are text');
          assert.equal(await fx.page.locator('#root b').count(), 0);
          assert.equal(await fx.byId('enterprise-server').getAttribute('title'), 'https://sync.acme.test/api/');
          assert.equal(await text(fx.byId('enterprise-last-sync')), texts[lang].never);
          assert.equal(await text(fx.byId('enterprise-pending')), '5 records');
        }
        await fx.close();
      }
    });

    test(`${lang}: sync success shows the count for 4 s and fetches the status again`, async () => {
      const fx = await openSettings({
        lang,
        replies: { get_enterprise_status: { ok: enrolled() }, enterprise_sync_now: 'hold' },
      });
      const button = fx.byId('enterprise-sync');
      for (const count of [37, 0]) {
        await button.click();
        await until(() => button.isDisabled(), (d) => d, 'disabled while syncing');
        await fx.release('enterprise_sync_now', { ok: count });
        const message = fx.byId('enterprise-message-text');
        await message.waitFor();
        assert.equal(await text(message), `${texts[lang].syncSuccess} (${count})`);
        assert.equal(await fx.byId('enterprise-message').getAttribute('data-type'), 'success');
        assert.equal(await button.isDisabled(), false);
        await fx.page.clock.runFor(3999);
        assert.equal(await message.count(), 1);
        await fx.page.clock.runFor(1);
        await message.waitFor({ state: 'detached' });
      }
      assert.equal((await fx.calls('get_enterprise_status')).length, 3, 'mount and after each sync');
      await fx.close();
    });

    test(`${lang}: sync failure shows the rejection text and keeps it`, async () => {
      const fx = await openSettings({
        lang,
        replies: {
          get_enterprise_status: { ok: enrolled() },
          enterprise_sync_now: { err: 'Upload failed: server answered 503' },
        },
      });
      await fx.byId('enterprise-sync').click();
      const message = fx.byId('enterprise-message-text');
      await message.waitFor();
      assert.equal(await text(message), 'Upload failed: server answered 503');
      assert.equal(await fx.byId('enterprise-message').getAttribute('data-type'), 'error');
      await fx.page.clock.runFor(10_000);
      assert.equal(await message.count(), 1);
      assert.equal(await fx.byId('enterprise-sync').isDisabled(), false);
      assert.equal((await fx.calls('get_enterprise_status')).length, 1);
      await fx.close();
    });
  }
});

describe('backup file', () => {
  // 00:30 on 5 March 2025 in Ho Chi Minh City is still 4 March in UTC.
  const time = Date.UTC(2025, 2, 4, 17, 30, 0);
  test('export downloads the text under the local date and time', async () => {
    const backup = '{"metadata":{"version":"1.0"},"intervals":[]}';
    const fx = await openSettings({ time, timezoneId: 'Asia/Ho_Chi_Minh', replies: { export_backup_data: { ok: backup } } });
    const [download] = await Promise.all([fx.page.waitForEvent('download'), fx.byId('export-qlbak').click()]);
    assert.equal(download.suggestedFilename(), 'quorlane_backup_20250305_003000.qlbak');
    assert.equal(await readFile(await download.path(), 'utf8'), backup);
    assert.deepEqual((await fx.calls('export_backup_data'))[0].args, { startMs: null, endMs: null });
    assert.equal(await fx.byId('export-qlbak').isDisabled(), false);
    await fx.close();
  });

  test('a failed export alerts the error and frees the button', async () => {
    const fx = await openSettings({ replies: { export_backup_data: { err: 'database is locked' } } });
    await fx.byId('export-qlbak').click();
    await until(() => fx.alerts, (a) => a.length === 1, 'alert');
    assert.deepEqual(fx.alerts, ['Export failed: database is locked']);
    assert.ok(fx.consoleErrors.some((m) => m.startsWith('Failed to export .qlbak:')));
    assert.equal(await fx.byId('export-qlbak').isDisabled(), false);
    await fx.close();
  });

  const chooseFile = async (fx, file) => {
    const [chooser] = await Promise.all([fx.page.waitForEvent('filechooser'), fx.byId('import-qlbak').click()]);
    await chooser.setFiles(file);
  };
  const backupFile = { name: 'mine.qlbak', mimeType: 'application/json', buffer: Buffer.from('{"intervals":[1]}') };

  for (const lang of languages) {
    test(`${lang}: import shows the result dialog; the same file can be chosen again`, async () => {
      const fx = await openSettings({ lang, locale: 'en-US' });
      const results = [
        { total_records: 1234, imported_count: 1234, skipped_duplicates: 0, days_recalculated: 1 },
        { total_records: 1234, imported_count: 0, skipped_duplicates: 1234, days_recalculated: 0 },
      ];
      for (const result of results) {
        await fx.reply('import_backup_data', { ok: result });
        await chooseFile(fx, backupFile);
        await fx.byId('import-dialog').waitFor();
        const values = await Promise.all(
          ['import-total', 'import-imported', 'import-skipped', 'import-days'].map((id) => text(fx.byId(id))),
        );
        assert.deepEqual(values, [
          result.total_records.toLocaleString('en-US'),
          result.imported_count.toLocaleString('en-US'),
          result.skipped_duplicates.toLocaleString('en-US'),
          `${result.days_recalculated} ngày`,
        ]);
        await fx.byId('import-ok').click();
        await fx.byId('import-dialog').waitFor({ state: 'detached' });
      }
      const imports = await fx.calls('import_backup_data');
      assert.deepEqual(imports.map((c) => c.args), [{ jsonContent: '{"intervals":[1]}' }, { jsonContent: '{"intervals":[1]}' }]);
      assert.equal((await fx.calls('get_available_devices')).length, 3, 'the shell reloads after each import');
      await fx.close();
    });
  }

  test('an empty file imports nothing; a failed import alerts the program text', async () => {
    const fx = await openSettings({
      replies: { import_backup_data: { err: 'Invalid backup file format: expected value at line 1 column 1' } },
    });
    await chooseFile(fx, { ...backupFile, buffer: Buffer.alloc(0) });
    await until(() => fx.byId('import-qlbak').isDisabled(), (d) => !d, 'the empty file is read');
    await chooseFile(fx, { ...backupFile, buffer: Buffer.from('not a backup') });
    await until(() => fx.alerts, (a) => a.length === 1, 'alert');
    const imports = await fx.calls('import_backup_data');
    assert.deepEqual(imports.map((c) => c.args.jsonContent), ['not a backup'], 'the empty file sent nothing');
    assert.deepEqual(fx.alerts, ['Import error: Invalid backup file format: expected value at line 1 column 1']);
    assert.ok(fx.consoleErrors.some((m) => m.startsWith('Failed to import backup:')));
    assert.equal(await fx.byId('import-qlbak').isDisabled(), false);
    assert.equal(await fx.byId('import-dialog').count(), 0);
    await fx.close();
  });
});

describe('clearing', () => {
  test('confirm runs the clear and closes; cancel sends nothing', async () => {
    const fx = await openSettings({ replies: { clear_all_data: 'hold' } });
    await fx.byId('clear-button').click();
    await fx.byId('clear-cancel').click();
    await fx.byId('clear-button').click();
    await fx.byId('clear-confirm').click();
    await until(() => text(fx.byId('clear-confirm')), (t) => t === 'Clearing...', 'clearing');
    assert.equal(await fx.byId('clear-confirm').isDisabled(), true);
    await fx.release('clear_all_data', { ok: null });
    await fx.byId('clear-button').waitFor();
    assert.equal((await fx.calls('clear_all_data')).length, 1);
    await fx.close();
  });
});

describe('cloud backup', () => {
  const badgeCases = [
    { status: connectedStatus({ user_name: null, user_email: 'zoe@example.com' }), letter: 'Z', name: 'Google Drive User', email: 'zoe@example.com' },
    { status: connectedStatus({ user_name: 'ana', user_email: 'x@example.com' }), letter: 'A', name: 'ana', email: 'x@example.com' },
    { status: connectedStatus({ user_name: '', user_email: '' }), letter: 'G', name: 'Google Drive User', email: 'drive.appdata' },
    { status: connectedStatus({ user_name: 'émile', user_picture: 'https://127.0.0.1:9/a.png' }), letter: 'É', name: 'émile', email: 'ana@example.com' },
    { status: connectedStatus({ user_name: 'ana', user_picture: 'http://127.0.0.1:9/a.png' }), letter: 'A', name: 'ana', email: 'ana@example.com' },
  ];
  for (const lang of languages) {
    test(`${lang}: the account as a letter badge without an https picture or when it fails to load`, async () => {
      for (const c of badgeCases) {
        const fx = await openSettings({ lang, replies: { google_get_status: { ok: c.status } } });
        await fx.byId('account-badge').waitFor();
        assert.equal(await text(fx.byId('account-badge')), c.letter);
        assert.equal(await text(fx.byId('account-name')), c.name);
        assert.equal(await text(fx.byId('account-email')), c.email);
        assert.equal(await text(fx.byId('cloud-badge')), texts[lang].connected);
        assert.equal(await fx.byId('cloud-card').locator('img').count(), 0);
        await fx.close();
      }
    });
  }

  test('the schedule is saved, and reverts when saving fails', async () => {
    const fx = await openSettings({
      replies: { google_get_status: { ok: connectedStatus({ backup_schedule: 'daily' }) }, google_save_settings: { ok: null } },
    });
    const select = fx.byId('schedule-select');
    await until(() => select.inputValue(), (v) => v === 'daily', 'first status');
    const options = await select.locator('option').evaluateAll((os) => os.map((o) => o.value));
    assert.deepEqual(options, ['on_exit', 'daily', 'weekly', 'off']);

    await select.selectOption('weekly');
    await fx.byId('saved-notice').waitFor();
    assert.equal(await select.inputValue(), 'weekly');
    assert.deepEqual((await fx.calls('google_save_settings'))[0].args, { clientId: null, backupSchedule: 'weekly' });
    await fx.page.clock.runFor(2000);
    await fx.byId('saved-notice').waitFor({ state: 'detached' });

    await fx.reply('google_save_settings', { err: 'database is locked' });
    await select.selectOption('off');
    await until(() => fx.consoleErrors, (e) => e.some((m) => m.startsWith('Failed to update schedule:')), 'log');
    assert.equal(await select.inputValue(), 'weekly');
    assert.equal(await fx.byId('saved-notice').count(), 0);
    await fx.close();
  });

  for (const lang of languages) {
    test(`${lang}: restore asks first, then shows the result, reloads and reports success`, async () => {
      const fx = await openSettings({
        lang,
        replies: { google_get_status: { ok: connectedStatus() }, google_restore_latest: 'hold' },
      });
      await fx.byId('restore-latest').click();
      await fx.byId('restore-cancel').click();
      assert.equal((await fx.calls('google_restore_latest')).length, 0);
      await fx.byId('restore-latest').click();
      await fx.byId('restore-confirm').click();
      await until(() => fx.byId('restore-latest').isDisabled(), (d) => d, 'restoring');
      const before = (await fx.calls()).length;
      await fx.release('google_restore_latest', {
        ok: { total_records: 10, imported_count: 4, skipped_duplicates: 6, days_recalculated: 2 },
      });
      await fx.byId('import-dialog').waitFor();
      assert.equal(await text(fx.byId('import-days')), '2 ngày');
      const message = fx.byId('cloud-message-text');
      await until(() => message.count(), (n) => n === 1, 'message');
      assert.equal(await text(message), texts[lang].restoreSuccess);
      const after = (await fx.calls()).slice(before).map((c) => c.command);
      const status = after.indexOf('google_get_status');
      assert.ok(status >= 0, 'status fetched again');
      for (const reload of ['get_dashboard_summary', 'get_available_devices']) {
        assert.ok(after.indexOf(reload) > status, `${reload} after the status: ${after}`);
      }
      assert.equal(await fx.byId('restore-latest').isDisabled(), false);
      await fx.close();
    });

    test(`${lang}: backup now reports success or the error, and the message closes`, async () => {
      const fx = await openSettings({
        lang,
        replies: { google_get_status: { ok: connectedStatus() }, google_backup_now: { ok: 'quorlane_backup_x.qlbak' } },
      });
      await fx.byId('backup-now').click();
      const message = fx.byId('cloud-message-text');
      await until(() => message.count(), (n) => n === 1, 'success');
      assert.equal(await text(message), texts[lang].backupSuccess);
      assert.equal((await fx.calls('google_get_status')).length, 2);

      await fx.reply('google_backup_now', { err: 'Chưa kết nối Google Drive' });
      await fx.byId('backup-now').click();
      await until(() => fx.byId('cloud-message').getAttribute('data-type'), (t) => t === 'error', 'error');
      assert.equal(await text(message), 'Chưa kết nối Google Drive');
      assert.ok(fx.consoleErrors.some((m) => m.startsWith('Backup failed:')));
      assert.equal(await fx.byId('backup-now').isDisabled(), false);
      await fx.byId('cloud-message-close').click();
      assert.equal(await fx.byId('cloud-message').count(), 0);
      await fx.close();
    });
  }

  test('disconnect asks first; a failure keeps the confirmation open', async () => {
    const fx = await openSettings({
      replies: { google_get_status: { ok: connectedStatus() }, google_disconnect: { err: 'locked' } },
    });
    await fx.byId('google-disconnect').click();
    await fx.byId('disconnect-confirm').click();
    await until(() => fx.consoleErrors, (e) => e.some((m) => m.startsWith('Failed to disconnect:')), 'log');
    assert.equal(await fx.byId('disconnect-confirm').count(), 1);

    await fx.reply('google_disconnect', { ok: null });
    await fx.reply('google_get_status', { ok: googleStatus() });
    await fx.byId('disconnect-confirm').click();
    await fx.byId('google-connect').waitFor();
    assert.equal((await fx.calls('google_disconnect')).length, 2);
    await fx.close();
  });

  for (const lang of languages) {
    test(`${lang}: sign-in shows its connecting state, leaves the view usable, and runs once`, async () => {
      const fx = await openSettings({ lang, replies: { google_start_auth: 'hold' } });
      const connect = fx.byId('google-connect');
      assert.equal(await text(connect), texts[lang].connect);
      await connect.click();
      await until(() => text(connect), (t) => t === 'Đang kết nối...', 'connecting');
      assert.equal(await connect.isDisabled(), true);
      assert.deepEqual((await fx.calls('google_start_auth'))[0].args, { customClientId: null, customClientSecret: null });

      await fx.byId('threshold-60').click();
      await until(() => fx.calls('save_settings'), (c) => c.length === 1, 'other settings still work');

      await fx.byId('nav-dashboard').click();
      await fx.byId('nav-settings').click();
      await until(() => text(fx.byId('google-connect')), (t) => t === 'Đang kết nối...', 'still connecting');
      assert.equal((await fx.calls('google_start_auth')).length, 1, 'coming back starts no second sign-in');

      await fx.reply('google_get_status', { ok: connectedStatus() });
      await fx.release('google_start_auth', {
        ok: { email: 'ana@example.com', name: 'Ana', picture: null, refresh_token: 'r' },
      });
      const message = fx.byId('cloud-message-text');
      await until(() => message.count(), (n) => n === 1, 'success');
      assert.equal(await text(message), texts[lang].connected);
      assert.equal(await text(fx.byId('account-badge')), 'A');
      assert.equal((await fx.calls('google_start_auth')).length, 1);
      await fx.close();
    });
  }

  test('a failed sign-in shows the error and frees the button', async () => {
    const fx = await openSettings({ replies: { google_start_auth: { err: 'Hết thời gian chờ đăng nhập' } } });
    await fx.byId('google-connect').click();
    const message = fx.byId('cloud-message-text');
    await until(() => message.count(), (n) => n === 1, 'error');
    assert.equal(await text(message), 'Hết thời gian chờ đăng nhập');
    assert.ok(fx.consoleErrors.some((m) => m.startsWith('Google OAuth error:')));
    assert.equal(await fx.byId('google-connect').isDisabled(), false);
    await fx.close();
  });
});

describe('language and appearance', () => {
  test('the choices call the language setter and the shell handlers', async () => {
    const fx = await openSettings();
    assert.deepEqual(await fx.selected('language-'), ['language-en']);
    assert.deepEqual(await fx.selected('theme-'), ['theme-light']);
    assert.deepEqual(await fx.selected('palette-'), ['palette-default']);
    const palettes = await fx.page.locator('[data-testid^="palette-"]:not([data-testid="palette-grid"])').count();
    assert.equal(palettes, 12);

    await fx.byId('palette-gruvbox').click();
    await until(() => fx.selected('palette-'), (s) => s[0] === 'palette-gruvbox', 'palette');
    const ring = await fx.byId('palette-gruvbox').evaluate((e) => e.style.boxShadow);
    assert.match(ring, /rgba\(254, 128, 25, 0\.25\)/);
    await fx.byId('theme-dark').click();
    await until(() => fx.page.evaluate(() => document.documentElement.classList.contains('dark')), (d) => d, 'dark');
    await fx.byId('language-vi').click();
    await fx.byId('nav-settings').filter({ hasText: 'Cài đặt' }).waitFor();
    assert.deepEqual(await fx.selected('language-'), ['language-vi']);
    const sent = (await fx.calls()).map((c) => [c.command, c.args]);
    assert.deepEqual(sent.filter(([c]) => ['save_palette', 'save_theme', 'save_language'].includes(c)).slice(-3), [
      ['save_palette', { palette: 'gruvbox' }],
      ['save_theme', { theme: 'dark' }],
      ['save_language', { language: 'vi' }],
    ]);
    await fx.close();
  });
});
