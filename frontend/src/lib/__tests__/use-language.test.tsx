// @vitest-environment jsdom
import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const calls: [string, unknown][] = [];
vi.mock('@/lib/ipc', () => ({
  invoke: async (command: string, args: unknown) => {
    calls.push([command, args]);
  },
}));

const { useLanguage } = await import('@/lib/i18n/use-language');

beforeEach(() => {
  localStorage.clear();
  calls.length = 0;
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('language hook', () => {
  it.each([
    [null, 'en'],
    ['vi', 'vi'],
    ['fr', 'en'],
    ['VI', 'en'],
  ])('starts from the stored %j as %s', (stored, lang) => {
    if (stored !== null) localStorage.setItem('quorlane_language', stored);
    expect(renderHook(() => useLanguage()).result.current.lang).toBe(lang);
  });

  it('switching stores the choice, moves every mounted hook and tells the program', () => {
    const first = renderHook(() => useLanguage());
    const second = renderHook(() => useLanguage());
    act(() => first.result.current.setLanguage('vi'));
    expect(second.result.current.lang).toBe('vi');
    expect(second.result.current.t('settings')).toBe('Cài đặt');
    expect(localStorage.getItem('quorlane_language')).toBe('vi');
    expect(calls).toEqual([['save_language', { language: 'vi' }]]);
  });

  it('a failing storage still switches the screen and still tells the program', () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('denied');
    });
    const hook = renderHook(() => useLanguage());
    act(() => hook.result.current.setLanguage('vi'));
    expect(hook.result.current.lang).toBe('vi');
    expect(calls).toEqual([['save_language', { language: 'vi' }]]);
    expect(errors.mock.calls[0][0]).toBe('Failed to write language to localStorage:');
  });

  it('a hook mounted later shows the language on screen, and shares its lookups', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('denied');
    });
    const first = renderHook(() => useLanguage());
    act(() => first.result.current.setLanguage('vi'));
    const later = renderHook(() => useLanguage());
    expect(later.result.current.lang).toBe('vi');
    expect(later.result.current.translateCategory).toBe(first.result.current.translateCategory);
    first.unmount();
    later.unmount();
    // With nothing mounted the stored language counts again.
    expect(renderHook(() => useLanguage()).result.current.lang).toBe('en');
  });

  it.each([
    ['quorlane_language', 'vi', 'vi'],
    ['quorlane_language', 'de', 'en'],
    ['quorlane_theme', 'vi', 'en'],
  ])('a change of %s to %s in another page reads %s', (key, value, lang) => {
    const hook = renderHook(() => useLanguage());
    act(() => {
      window.dispatchEvent(new StorageEvent('storage', { key, newValue: value }));
    });
    expect(hook.result.current.lang).toBe(lang);
  });

  it.each([
    ['Development', 'Công việc cốt lõi'],
    ['Reading & Reference', 'Nghiên cứu & Đọc tài liệu'],
    ['Idle', 'Vắng mặt / Nghỉ'],
    ['Finance', 'Finance'],
  ])('labels the category %s as %s in Vietnamese', (category, label) => {
    localStorage.setItem('quorlane_language', 'vi');
    expect(renderHook(() => useLanguage()).result.current.translateCategory(category)).toBe(label);
  });
});
