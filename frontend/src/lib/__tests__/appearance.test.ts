// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const calls: [string, unknown][] = [];
vi.mock('@/lib/ipc', () => ({
  invoke: async (command: string, args: unknown) => {
    calls.push([command, args]);
  },
}));

// Loaded afresh for each test: choices that storage refused are remembered for the module's life.
let appearance: typeof import('@/lib/appearance');

// A system preference the test can flip.
function fakeSystemScheme(dark: boolean) {
  const listeners = new Set<() => void>();
  const query = {
    get matches() {
      return dark;
    },
    addEventListener: (_: string, fn: () => void) => listeners.add(fn),
    removeEventListener: (_: string, fn: () => void) => listeners.delete(fn),
  };
  vi.stubGlobal('matchMedia', () => query);
  return {
    flip(next: boolean) {
      dark = next;
      listeners.forEach((fn) => fn());
    },
    listeners,
  };
}

const root = () => document.documentElement;

beforeEach(async () => {
  vi.resetModules();
  appearance = await import('@/lib/appearance');
  localStorage.clear();
  calls.length = 0;
  root().className = 'dark';
  root().removeAttribute('data-palette');
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('stored choices', () => {
  it.each([
    [null, 'system'],
    ['dark', 'dark'],
    ['light', 'light'],
    ['Dark', 'system'],
    ['', 'system'],
  ])('theme %j reads %s', (stored, expected) => {
    if (stored !== null) localStorage.setItem('quorlane_theme', stored);
    expect(appearance.readStoredTheme()).toBe(expected);
  });

  it.each([
    [null, 'default'],
    ['gruvbox', 'gruvbox'],
    ['Gruvbox', 'default'],
    ['solarized', 'default'],
  ])('palette %j reads %s', (stored, expected) => {
    if (stored !== null) localStorage.setItem('quorlane_palette', stored);
    expect(appearance.readStoredPalette()).toBe(expected);
  });

  it('lists twelve palettes; nord takes its third preview colour as accent', () => {
    expect(appearance.palettes.map((p) => p.id)).toEqual([
      'default',
      'ocean',
      'forest',
      'sunset',
      'amber',
      'cyberpunk',
      'nord',
      'dracula',
      'catppuccin',
      'tokyonight',
      'rosepine',
      'gruvbox',
    ]);
    const nord = appearance.palettes.find((p) => p.id === 'nord')!;
    expect(nord.accent).toBe(nord.preview[2]);
  });
});

describe('applying', () => {
  it.each([
    ['dark', false, true],
    ['light', true, false],
    ['system', true, true],
    ['system', false, false],
    ['bogus', true, false],
  ])('theme %s with a dark system %s is dark: %s', (theme, systemDark, dark) => {
    fakeSystemScheme(systemDark);
    appearance.applyAppearance(theme, 'nord');
    expect(root().classList.contains('dark')).toBe(dark);
    expect(root().style.colorScheme).toBe(dark ? 'dark' : 'light');
    expect(root().getAttribute('data-palette')).toBe('nord');
  });

  it('choosing a theme keeps the stored palette and tells the program', () => {
    fakeSystemScheme(false);
    localStorage.setItem('quorlane_palette', 'gruvbox');
    appearance.setTheme('light');
    expect(localStorage.getItem('quorlane_theme')).toBe('light');
    expect(root().getAttribute('data-palette')).toBe('gruvbox');
    expect(root().classList.contains('dark')).toBe(false);
    expect(calls).toEqual([['save_theme', { theme: 'light' }]]);
  });

  it('a storage that refuses writes still applies the choices and sends them', () => {
    fakeSystemScheme(false);
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    appearance.setPalette('dracula');
    appearance.setTheme('dark');
    expect(root().classList.contains('dark')).toBe(true);
    expect(root().getAttribute('data-palette')).toBe('dracula');
    expect(calls).toEqual([
      ['save_palette', { palette: 'dracula' }],
      ['save_theme', { theme: 'dark' }],
    ]);
    expect(errors.mock.calls.map(([text]) => text)).toEqual([
      'Failed to write palette to localStorage:',
      'Failed to write theme to localStorage:',
    ]);
  });
});

describe('system scheme watcher', () => {
  it.each([
    ['system', true, 1],
    ['light', false, 0],
  ])('with theme %s a change to dark makes the page dark: %s', (theme, dark, notified) => {
    const system = fakeSystemScheme(false);
    localStorage.setItem('quorlane_theme', theme);
    const onChange = vi.fn();
    const stop = appearance.watchSystemScheme(onChange);
    expect(root().classList.contains('dark')).toBe(false);
    system.flip(true);
    expect(root().classList.contains('dark')).toBe(dark);
    expect(onChange).toHaveBeenCalledTimes(notified);
    stop();
    expect(system.listeners.size).toBe(0);
  });
});
