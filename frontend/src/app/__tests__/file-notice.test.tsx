// @vitest-environment jsdom
// The page's frame over the fake program: the notice of a file the program saved or could not
// save, and the root element's language.
import { act, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderPage, resetPage, settle } from '@/testing/render-page';

vi.mock('@/lib/ipc', () => import('@/testing/fake-ipc').then((m) => m.ipcStandIn));

afterEach(resetPage);

const t0 = Date.UTC(2025, 5, 4, 10);
const settings = (language: string) => ({ ok: { idle_threshold_seconds: 30, autostart: false, language } });
const count = (id: string) => screen.queryAllByTestId(id).length;
const text = (id: string) => screen.getByTestId(id).textContent;

describe('files the program saves', () => {
  it.each([
    {
      lang: 'en',
      event: 'file-saved',
      payload: { name: 'quorlane_export_2025-06-04 (1).csv' },
      title: 'Saved to Downloads',
      error: null,
      open: 'Open Downloads folder',
    },
    {
      lang: 'vi',
      event: 'file-saved',
      payload: { name: '<b>Quorlane_Infographic_Ana</b>.png' },
      title: 'Đã lưu vào thư mục Tải về',
      error: null,
      open: 'Mở thư mục Tải về',
    },
    {
      lang: 'en',
      event: 'file-save-failed',
      payload: { name: 'backup.qlbak', error: 'No space left on device' },
      title: 'Could not save the file',
      error: 'No space left on device',
      open: null,
    },
  ])('$lang: $event $payload.name', async (c) => {
    const { fake } = await renderPage({
      nowMs: t0,
      language: c.lang,
      replies: { get_settings: settings(c.lang), open_download_folder: { ok: null } },
    });
    expect(count('file-notice')).toBe(0);
    act(() => fake.emit(c.event, c.payload));
    await settle();
    expect(text('file-notice-name')).toBe(c.payload.name);
    expect(text('file-notice')?.startsWith(c.title)).toBe(true);
    expect(count('file-notice-error')).toBe(c.error ? 1 : 0);
    if (c.error) expect(text('file-notice-error')).toBe(c.error);
    if (c.open) {
      expect(text('file-notice-open')?.trim()).toBe(c.open);
      act(() => screen.getByTestId('file-notice-open').click());
      await settle();
      expect(fake.callsOf('open_download_folder')).toHaveLength(1);
    } else {
      expect(count('file-notice-open')).toBe(0);
    }
    await settle(8000);
    expect(count('file-notice')).toBe(0);
  });

  it('a folder that cannot be opened says why', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { fake } = await renderPage({
      nowMs: t0,
      replies: { open_download_folder: { err: 'Not a folder: /home/ana/Downloads' } },
    });
    act(() => fake.emit('file-saved', { name: 'a.csv' }));
    await settle();
    act(() => screen.getByTestId('file-notice-open').click());
    await settle();
    expect(text('file-notice-error')).toContain('Not a folder: /home/ana/Downloads');
  });
});

it('lang follows the language chosen in the page', async () => {
  await renderPage({ nowMs: t0, language: 'en', replies: { get_settings: settings('vi') } });
  expect(document.documentElement.lang).toBe('vi');
});
