// @vitest-environment jsdom
// The cloud backup card over the fake program, in English and Vietnamese: the account badge,
// the schedule, restore, backup now, disconnect and the sign-in.
import { act, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { openView, resetPage, settle } from '@/testing/render-page';
import {
  byId,
  choose,
  click,
  connectedStatus,
  count,
  disabled,
  googleStatus,
  languages,
  openSettings,
  text,
  texts,
} from './settings-page';

vi.mock('@/lib/ipc', () => import('@/testing/fake-ipc').then((m) => m.ipcStandIn));

afterEach(resetPage);

describe.each(languages)('%s', (lang) => {
  it.each([
    {
      status: connectedStatus({ user_name: null, user_email: 'zoe@example.com' }),
      letter: 'Z',
      name: 'Google Drive User',
      email: 'zoe@example.com',
    },
    {
      status: connectedStatus({ user_name: 'ana', user_email: 'x@example.com' }),
      letter: 'A',
      name: 'ana',
      email: 'x@example.com',
    },
    {
      status: connectedStatus({ user_name: '', user_email: '' }),
      letter: 'G',
      name: 'Google Drive User',
      email: 'drive.appdata',
    },
    {
      status: connectedStatus({ user_name: 'émile', user_picture: 'https://127.0.0.1:9/a.png' }),
      letter: 'É',
      name: 'émile',
      email: 'ana@example.com',
    },
    {
      status: connectedStatus({ user_name: 'ana', user_picture: 'http://127.0.0.1:9/a.png' }),
      letter: 'A',
      name: 'ana',
      email: 'ana@example.com',
    },
  ])('the account as a letter badge without an https picture or when it fails to load: $letter $name', async (c) => {
    await openSettings({ lang, replies: { google_get_status: { ok: c.status } } });
    const picture = screen.queryByTestId('account-picture');
    expect(picture !== null).toBe(c.status.user_picture?.startsWith('https://') ?? false);
    if (picture) {
      fireEvent.error(picture);
      await settle();
    }
    expect(text('account-badge')).toBe(c.letter);
    expect(text('account-name')).toBe(c.name);
    expect(text('account-email')).toBe(c.email);
    expect(text('cloud-badge')).toBe(texts[lang].connected);
    expect(byId('cloud-card').querySelectorAll('img')).toHaveLength(0);
  });

  it('restore asks first, then shows the result, reloads and reports success', async () => {
    const { fake } = await openSettings({
      lang,
      replies: { google_get_status: { ok: connectedStatus() }, google_restore_latest: 'hold' },
    });
    await click('restore-latest');
    await click('restore-cancel');
    expect(fake.callsOf('google_restore_latest')).toHaveLength(0);
    await click('restore-latest');
    await click('restore-confirm');
    expect(disabled('restore-latest'), 'restoring').toBe(true);
    const before = fake.calls.length;
    await act(async () =>
      fake.release('google_restore_latest', {
        ok: { total_records: 10, imported_count: 4, skipped_duplicates: 6, days_recalculated: 2 },
      }),
    );
    await settle();
    expect(text('import-days')).toBe('2 ngày');
    expect(text('cloud-message-text')).toBe(texts[lang].restoreSuccess);
    const after = fake.calls.slice(before).map((c) => c.command);
    const status = after.indexOf('google_get_status');
    expect(status, 'status fetched again').toBeGreaterThanOrEqual(0);
    for (const reload of ['get_dashboard_summary', 'get_available_devices']) {
      expect(after.indexOf(reload), `${reload} after the status: ${after}`).toBeGreaterThan(status);
    }
    expect(disabled('restore-latest')).toBe(false);
  });

  it('backup now reports success or the error, and the message closes', async () => {
    const { fake, logged } = await openSettings({
      lang,
      replies: { google_get_status: { ok: connectedStatus() }, google_backup_now: { ok: 'quorlane_backup_x.qlbak' } },
    });
    await click('backup-now');
    expect(text('cloud-message-text')).toBe(texts[lang].backupSuccess);
    expect(fake.callsOf('google_get_status')).toHaveLength(2);

    fake.reply('google_backup_now', { err: 'Chưa kết nối Google Drive' });
    await click('backup-now');
    expect(byId('cloud-message').getAttribute('data-type')).toBe('error');
    expect(text('cloud-message-text')).toBe('Chưa kết nối Google Drive');
    expect(logged('Backup failed:')).toBe(true);
    expect(disabled('backup-now')).toBe(false);
    await click('cloud-message-close');
    expect(count('cloud-message')).toBe(0);
  });

  it('sign-in shows its connecting state, leaves the view usable, and runs once', async () => {
    const { fake } = await openSettings({ lang, replies: { google_start_auth: 'hold' } });
    expect(text('google-connect')).toBe(texts[lang].connect);
    await click('google-connect');
    expect(text('google-connect')).toBe('Đang kết nối...');
    expect(disabled('google-connect')).toBe(true);
    expect(fake.callsOf('google_start_auth')[0].args).toEqual({ customClientId: null, customClientSecret: null });

    await click('threshold-60');
    expect(fake.callsOf('save_settings'), 'other settings still work').toHaveLength(1);

    await openView('dashboard');
    await openView('settings');
    expect(text('google-connect'), 'still connecting').toBe('Đang kết nối...');
    expect(fake.callsOf('google_start_auth'), 'coming back starts no second sign-in').toHaveLength(1);

    fake.reply('google_get_status', { ok: connectedStatus() });
    await act(async () =>
      fake.release('google_start_auth', {
        ok: { email: 'ana@example.com', name: 'Ana', picture: null, refresh_token: 'r' },
      }),
    );
    await settle();
    expect(text('cloud-message-text')).toBe(texts[lang].connected);
    expect(text('account-badge')).toBe('A');
    expect(fake.callsOf('google_start_auth')).toHaveLength(1);
  });
});

it('the schedule is saved, and reverts when saving fails', async () => {
  const { fake, logged } = await openSettings({
    replies: {
      google_get_status: { ok: connectedStatus({ backup_schedule: 'daily' }) },
      google_save_settings: { ok: null },
    },
  });
  const select = () => byId('schedule-select') as HTMLSelectElement;
  expect(select().value).toBe('daily');
  expect([...select().options].map((o) => o.value)).toEqual(['on_exit', 'daily', 'weekly', 'off']);

  await choose('schedule-select', 'weekly');
  expect(count('saved-notice')).toBe(1);
  expect(select().value).toBe('weekly');
  expect(fake.callsOf('google_save_settings')[0].args).toEqual({ clientId: null, backupSchedule: 'weekly' });
  await settle(2000);
  expect(count('saved-notice')).toBe(0);

  fake.reply('google_save_settings', { err: 'database is locked' });
  await choose('schedule-select', 'off');
  expect(logged('Failed to update schedule:')).toBe(true);
  expect(select().value).toBe('weekly');
  expect(count('saved-notice')).toBe(0);
});

it('disconnect asks first; a failure keeps the confirmation open', async () => {
  const { fake, logged } = await openSettings({
    replies: { google_get_status: { ok: connectedStatus() }, google_disconnect: { err: 'locked' } },
  });
  await click('google-disconnect');
  await click('disconnect-confirm');
  expect(logged('Failed to disconnect:')).toBe(true);
  expect(count('disconnect-confirm')).toBe(1);

  fake.reply('google_disconnect', { ok: null });
  fake.reply('google_get_status', { ok: googleStatus() });
  await click('disconnect-confirm');
  expect(count('google-connect')).toBe(1);
  expect(fake.callsOf('google_disconnect')).toHaveLength(2);
});

it('a failed sign-in shows the error and frees the button', async () => {
  const { logged } = await openSettings({ replies: { google_start_auth: { err: 'Hết thời gian chờ đăng nhập' } } });
  await click('google-connect');
  expect(text('cloud-message-text')).toBe('Hết thời gian chờ đăng nhập');
  expect(logged('Google OAuth error:')).toBe(true);
  expect(disabled('google-connect')).toBe(false);
});
