// @vitest-environment jsdom
// The methodology view over the fake program: the platform note before and after the platform
// information arrives, every card, and the texts that follow the language and those that stay.
import { act, screen } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import { makePlatformInfo } from '@/testing/data-generators';
import type { Reply } from '@/testing/fake-ipc';
import { openView, renderPage, resetPage, storedSettings } from '@/testing/render-page';

vi.mock('@/lib/ipc', () => import('@/testing/fake-ipc').then((m) => m.ipcStandIn));

afterEach(resetPage);

const t0 = Date.UTC(2026, 0, 5, 9, 0, 0);

async function methodology(language: string, replies: Record<string, Reply> = {}) {
  const { fake } = await renderPage({ nowMs: t0, replies: { get_settings: storedSettings(language), ...replies } });
  await openView('methodology');
  return fake;
}

const generic = '• Samples foreground active window every 1 second via OS native APIs.';
const win = '• Samples foreground active window every 1 second via Win32 API.';

it.each([
  ['windows', win],
  ['linux', generic],
])('the platform note before the platform is known, then on %s', async (os, after) => {
  const fake = await methodology('en', { get_platform_info: 'hold' });
  const note = screen.getByTestId('platform-note');
  expect(note.textContent).toBe(generic);
  await act(async () => fake.release('get_platform_info', { ok: makePlatformInfo({ os_platform: os }) }));
  expect(note.textContent).toBe(after);
});

it('every card, tile and row; in Vietnamese the chip and examples stay English', async () => {
  await methodology('en');
  for (const id of ['active-work', 'focus-score', 'deep-work', 'privacy', 'context-switch']) {
    expect(screen.queryByTestId(`rule-${id}`), id).not.toBeNull();
  }
  expect(screen.getAllByTestId('day-type-rule')).toHaveLength(6);
  const rows = screen.getAllByTestId('category-rule');
  expect(rows).toHaveLength(8);
  expect(rows[7].textContent).toMatch(/Quorlane marks you as Away\/Idle/);
  expect(screen.getByTestId('rule-focus-score').textContent).toMatch(/Focus Score \(%\) Formula/);
  resetPage();

  await methodology('vi');
  const body = screen.getByTestId('methodology').textContent;
  expect(body).toContain('Phương pháp & quy tắc tính chỉ số');
  expect(body).toMatch(/100% Transparent/);
  expect(body).toMatch(/VS Code, Android Studio, Unity, Joplin, Word, Excel, Photoshop, Figma\.\.\./);
  expect(body).not.toMatch(/Active Work Time Calculation/);
  expect(screen.getAllByTestId('category-rule')[0].textContent).toMatch(/Công việc cốt lõi/);
});
