// The settings view on the page over the fake program, in English or Vietnamese, with what the
// view's tests read: console errors, alerts, the selected choices and the texts of each language.
import { act, fireEvent, screen } from '@testing-library/react';
import { expect, vi } from 'vitest';
import type { Reply } from '@/testing/fake-ipc';
import { openView, renderPage, settle } from '@/testing/render-page';
import type { EnterpriseStatus, GoogleStatus, SettingsSnapshot } from '@/types/ipc';

export const texts = {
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
export type Lang = keyof typeof texts;
export const languages: Lang[] = ['en', 'vi'];

export function googleStatus(overrides: Partial<GoogleStatus> = {}): GoogleStatus {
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

export function connectedStatus(overrides: Partial<GoogleStatus> = {}): GoogleStatus {
  return googleStatus({ is_connected: true, user_email: 'ana@example.com', user_name: 'Ana', ...overrides });
}

export function enterpriseStatus(overrides: Partial<EnterpriseStatus> = {}): EnterpriseStatus {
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

export function enrolled(overrides: Partial<EnterpriseStatus> = {}): EnterpriseStatus {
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

// Monday 5 January 2026, 10:00 in Berlin.
const t0 = Date.UTC(2026, 0, 5, 9, 0, 0);

export interface SettingsOptions {
  lang?: Lang;
  replies?: Record<string, Reply>;
  settings?: Partial<SettingsSnapshot>;
  nowMs?: number;
  timeZone?: string;
}

export async function openSettings({
  lang = 'en',
  replies = {},
  settings = {},
  nowMs = t0,
  timeZone,
}: SettingsOptions = {}) {
  const stored = { idle_threshold_seconds: 30, autostart: false, language: lang, theme: 'light', palette: 'default' };
  const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
  const alert = vi.fn();
  vi.stubGlobal('alert', alert);
  const { fake } = await renderPage({
    nowMs,
    timeZone,
    replies: {
      get_settings: { ok: { ...stored, ...settings } },
      google_get_status: { ok: googleStatus() },
      get_enterprise_status: { ok: enterpriseStatus() },
      save_settings: { ok: null },
      toggle_tracking: { ok: null },
      ...replies,
    },
  });
  expect(screen.getByTestId('nav-settings').textContent).toContain(texts[lang].settings);
  await openView('settings');
  return {
    fake,
    alerts: () => alert.mock.calls.map(([message]) => message as string),
    logged: (prefix: string) =>
      consoleError.mock.calls.some(([first]) => typeof first === 'string' && first.startsWith(prefix)),
  };
}

export const byId = (id: string) => screen.getByTestId(id);
export const count = (id: string) => screen.queryAllByTestId(id).length;
export const text = (id: string) => screen.getByTestId(id).textContent;
export const disabled = (id: string) => (screen.getByTestId(id) as HTMLButtonElement).disabled;

// The test ids of the chosen items whose ids start with `prefix`.
export function selected(prefix: string): string[] {
  return [...document.querySelectorAll<HTMLElement>(`[data-testid^="${prefix}"][data-selected="true"]`)].map(
    (e) => e.dataset.testid ?? '',
  );
}

export async function click(id: string) {
  act(() => screen.getByTestId(id).click());
  await settle();
}

export async function choose(id: string, value: string) {
  fireEvent.change(screen.getByTestId(id), { target: { value } });
  await settle();
}
