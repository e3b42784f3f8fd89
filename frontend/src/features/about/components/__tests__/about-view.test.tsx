// @vitest-environment jsdom
// The about view over the fake program: the platform tile before and after the platform
// information arrives, the cards in either language, and the product link through the opener.
import { act, screen, within } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import { makePlatformInfo } from '@/testing/data-generators';
import type { Reply } from '@/testing/fake-ipc';
import { openView, renderPage, resetPage, settle, storedSettings } from '@/testing/render-page';

vi.mock('@/lib/ipc', () => import('@/testing/fake-ipc').then((m) => m.ipcStandIn));

afterEach(resetPage);

const t0 = Date.UTC(2026, 0, 5, 9, 0, 0);

async function about(language: string, replies: Record<string, Reply> = {}) {
  const { fake } = await renderPage({ nowMs: t0, replies: { get_settings: storedSettings(language), ...replies } });
  await openView('about');
  return fake;
}

function tile() {
  const shown = within(screen.getByTestId('platform-tile'));
  return [shown.getByTestId('tile-title').textContent, shown.getByTestId('tile-subtitle').textContent];
}

it('the platform tile names Win32 until the platform is known, then what this build uses on Linux', async () => {
  const fake = await about('en', { get_platform_info: 'hold' });
  expect(tile()).toEqual(['Win32 API', 'SetWinEventHook & GetLastInputInfo']);
  await act(async () => fake.release('get_platform_info', { ok: makePlatformInfo({ os_platform: 'linux' }) }));
  expect(tile()).toEqual(['X11 & D-Bus', '_NET_ACTIVE_WINDOW, XScreenSaver idle & logind signals']);
  expect(screen.getByTestId('about').textContent).not.toMatch(/Win32/);
});

it('on Windows the tile keeps the Win32 names', async () => {
  const fake = await about('en', { get_platform_info: { ok: makePlatformInfo({ os_platform: 'windows' }) } });
  expect(fake.callsOf('get_platform_info')).toHaveLength(1);
  expect(tile()).toEqual(['Win32 API', 'SetWinEventHook & GetLastInputInfo']);
});

it('cards, badges and the version; in Vietnamese only the keyed texts change', async () => {
  await about('vi');
  const body = screen.getByTestId('about').textContent ?? '';
  expect(body).toContain('Ưu tiên quyền riêng tư');
  expect(screen.getAllByTestId('feature-card')).toHaveLength(4);
  for (const fixed of [
    'Zero Browser Extensions',
    'Unified Categories',
    'Technology Stack',
    'SQLite (WAL)',
    'v2.5.5',
    'Quorlane',
  ]) {
    expect(body, fixed).toContain(fixed);
  }
  expect(body, 'badge follows the language').not.toContain('Privacy First');
});

it('the icon opens the product page through the opener, else in a new window', async () => {
  const open = vi.fn(() => null);
  const fake = await about('en');
  vi.stubGlobal('open', open);
  const icon = screen.getByTestId('about-icon');
  expect(icon.getAttribute('title')).toBe('Quorlane - https://www.morlith.com/quorlane');
  act(() => icon.click());
  await settle();
  expect(fake.callsOf('plugin:opener|open_url').map((c) => c.args)).toEqual([
    { url: 'https://www.morlith.com/quorlane' },
  ]);
  expect(open).not.toHaveBeenCalled();

  vi.spyOn(console, 'error').mockImplementation(() => {});
  fake.reply('plugin:opener|open_url', { err: 'no handler' });
  act(() => icon.click());
  await settle();
  expect(open.mock.calls.map((call) => (call as unknown[]).slice(0, 2))).toEqual([
    ['https://www.morlith.com/quorlane', '_blank'],
  ]);
});
