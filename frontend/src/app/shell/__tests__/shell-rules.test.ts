import { describe, expect, it } from 'vitest';
import { emptySummary } from '@/app/shell/empty-summary';
import { saveSettingsArgs } from '@/features/settings/api/data-and-settings';
import { followsLiveDay, statusChangeKey } from '@/app/shell/status-key';

const status = {
  app_name: 'Code',
  window_title: 'main.cpp',
  site_domain: null,
  category: 'Development',
  is_idle: false,
  is_paused: false,
  elapsed_seconds: 10,
  current_idle_seconds: 0,
};

describe('status change key', () => {
  it.each([
    [{}, 'Code||false|false'],
    [{ site_domain: 'github.com' }, 'Code|github.com|false|false'],
    [{ is_idle: true, is_paused: true }, 'Code||true|true'],
    // Time passing and a new title alone are no change.
    [{ elapsed_seconds: 99, window_title: 'other.cpp' }, 'Code||false|false'],
  ])('%j gives %s', (change, key) => {
    expect(statusChangeKey({ ...status, ...change })).toBe(key);
  });

  it.each([
    ['dashboard', true],
    ['activity', true],
    ['reports', false],
    ['settings', false],
  ])('tab %s follows the live day: %s', (tab, follows) => {
    expect(followsLiveDay(tab)).toBe(follows);
  });
});

describe('save_settings arguments', () => {
  it.each([
    [
      { idle_threshold_seconds: 45, autostart: true },
      { idleThresholdSeconds: 45, autostart: true },
    ],
    [
      { idle_threshold_seconds: 30, autostart: false, language: 'vi', theme: 'dark', palette: 'nord' },
      { idleThresholdSeconds: 30, autostart: false, language: 'vi', theme: 'dark', palette: 'nord' },
    ],
    [
      { idle_threshold_seconds: 30, autostart: false, language: '', theme: '', palette: 'nord' },
      { idleThresholdSeconds: 30, autostart: false, palette: 'nord' },
    ],
  ])('%j is sent as %j', (settings, args) => {
    expect(saveSettingsArgs(settings)).toEqual(args);
  });
});

describe('empty summary', () => {
  it('has no time, full focus and 24 empty hours', () => {
    const summary = emptySummary();
    expect(summary.productive_percentage).toBe(100);
    expect(summary.total_active_seconds + summary.total_idle_seconds + summary.context_switching_rate).toBe(0);
    expect(summary.hourly.map((h) => h.hour)).toEqual([...Array(24).keys()]);
    expect(summary.hourly.every((h) => h.active_seconds === 0 && Object.keys(h.categories).length === 0)).toBe(true);
  });
});
