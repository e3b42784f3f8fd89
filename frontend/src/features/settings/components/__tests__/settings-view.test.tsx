// @vitest-environment jsdom
// The settings view's own controls over the fake program, in English and Vietnamese: the idle
// threshold and autostart, clearing the data, language and appearance.
import { act } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { makePlatformInfo } from '@/testing/data-generators';
import { resetPage, settle } from '@/testing/render-page';
import { byId, click, count, languages, openSettings, selected, text, texts } from './settings-page';

vi.mock('@/lib/ipc', () => import('@/testing/fake-ipc').then((m) => m.ipcStandIn));

afterEach(resetPage);

describe('idle threshold and autostart', () => {
  it.each(languages)('%s: threshold 90 highlights nothing; "2 minutes" saves all five fields', async (lang) => {
    const { fake } = await openSettings({
      lang,
      settings: { idle_threshold_seconds: 90, theme: 'dark', palette: 'nord' },
    });
    const t = texts[lang];
    const labels = [...document.querySelectorAll('[data-testid^="threshold-"]')].map((e) => e.textContent);
    expect(labels).toEqual([
      `15 ${t.seconds}`,
      `30 ${t.seconds}`,
      `45 ${t.seconds}`,
      `1 ${t.minutes}`,
      `2 ${t.minutes}`,
      `3 ${t.minutes}`,
    ]);
    expect(selected('threshold-')).toEqual([]);

    await click('threshold-120');
    expect(fake.callsOf('save_settings').map((c) => c.args)).toEqual([
      { idleThresholdSeconds: 120, autostart: false, language: lang, theme: 'dark', palette: 'nord' },
    ]);
    expect(selected('threshold-')).toEqual(['threshold-120']);
    expect(text('saved-notice')).toBe(t.saved);
    await settle(1999);
    expect(count('saved-notice'), 'still shown just before 2 s').toBe(1);
    await settle(1);
    expect(count('saved-notice')).toBe(0);
  });

  it('a failed save keeps the new value, logs, and shows no notice', async () => {
    const { fake, logged } = await openSettings({ replies: { save_settings: { err: 'disk full' } } });
    await click('threshold-45');
    expect(logged('Failed to save threshold:')).toBe(true);
    expect(selected('threshold-')).toEqual(['threshold-45']);
    await click('autostart-switch');
    expect(logged('Failed to save autostart:')).toBe(true);
    expect(byId('autostart-switch').getAttribute('aria-checked')).toBe('true');
    const saves = fake.callsOf('save_settings').map((s) => [s.args.idleThresholdSeconds, s.args.autostart]);
    expect(saves).toEqual([
      [45, false],
      [45, true],
    ]);
    expect(count('saved-notice')).toBe(0);
  });

  it.each([
    ['windows', { ok: makePlatformInfo({ os_platform: 'windows', device_name: 'pc' }) }, 'Launch on Windows Startup'],
    ['linux', { ok: makePlatformInfo() }, 'Launch at System Startup'],
    ['no platform', { err: 'no platform' }, 'Launch at System Startup'],
  ] as const)('the autostart label follows the platform: %s', async (_name, platform, label) => {
    await openSettings({ replies: { get_platform_info: platform } });
    expect(text('autostart-label')).toBe(label);
  });
});

describe('clearing', () => {
  it('confirm runs the clear and closes; cancel sends nothing', async () => {
    const { fake } = await openSettings({ replies: { clear_all_data: 'hold' } });
    await click('clear-button');
    await click('clear-cancel');
    await click('clear-button');
    await click('clear-confirm');
    expect(text('clear-confirm')).toBe('Clearing...');
    expect((byId('clear-confirm') as HTMLButtonElement).disabled).toBe(true);
    await act(async () => fake.release('clear_all_data', { ok: null }));
    await settle();
    expect(count('clear-button')).toBe(1);
    expect(fake.callsOf('clear_all_data')).toHaveLength(1);
  });
});

describe('language and appearance', () => {
  it('the choices call the language setter and the shell handlers', async () => {
    const { fake } = await openSettings();
    expect(selected('language-')).toEqual(['language-en']);
    expect(selected('theme-')).toEqual(['theme-light']);
    expect(selected('palette-')).toEqual(['palette-default']);
    expect(document.querySelectorAll('[data-testid^="palette-"]:not([data-testid="palette-grid"])')).toHaveLength(12);

    await click('palette-gruvbox');
    expect(selected('palette-')[0]).toBe('palette-gruvbox');
    // The ring is the palette's accent at a quarter (0x40) opacity.
    expect(byId('palette-gruvbox').style.boxShadow).toMatch(/#fe801940|rgba\(254, 128, 25, 0\.25\)/);
    await click('theme-dark');
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    await click('language-vi');
    expect(text('nav-settings')).toContain('Cài đặt');
    expect(selected('language-')).toEqual(['language-vi']);
    const sent = fake.calls
      .filter((c) => ['save_palette', 'save_theme', 'save_language'].includes(c.command))
      .map((c) => [c.command, c.args]);
    expect(sent.slice(-3)).toEqual([
      ['save_palette', { palette: 'gruvbox' }],
      ['save_theme', { theme: 'dark' }],
      ['save_language', { language: 'vi' }],
    ]);
  });
});
