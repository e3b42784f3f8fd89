// Theme and palette: the stored choices, the apply step on the root element and the system
// light/dark watcher. The stylesheet turns the root's class "dark" and `data-palette` into the
// colour variables every view uses.
import type { TranslationKey } from '@/lib/i18n/keys';
import { invoke } from '@/lib/ipc';
import { reportFailure } from '@/lib/report-failure';

export type Theme = 'system' | 'light' | 'dark';
export const themeStorageKey = 'quorlane_theme';
export const paletteStorageKey = 'quorlane_palette';
export const themeOrder: Theme[] = ['system', 'light', 'dark'];

export interface Palette {
  id: string;
  nameKey: TranslationKey;
  preview: [string, string, string];
  accent: string;
}

export const palettes: Palette[] = [
  { id: 'default', nameKey: 'paletteDefault', preview: ['#6366f1', '#4f46e5', '#0ea5e9'], accent: '#6366f1' },
  { id: 'ocean', nameKey: 'paletteOcean', preview: ['#0284c7', '#0369a1', '#06b6d4'], accent: '#0284c7' },
  { id: 'forest', nameKey: 'paletteForest', preview: ['#059669', '#047857', '#10b981'], accent: '#059669' },
  { id: 'sunset', nameKey: 'paletteSunset', preview: ['#e11d48', '#be123c', '#f97316'], accent: '#e11d48' },
  { id: 'amber', nameKey: 'paletteAmber', preview: ['#d97706', '#b45309', '#eab308'], accent: '#d97706' },
  { id: 'cyberpunk', nameKey: 'paletteCyberpunk', preview: ['#8b5cf6', '#d946ef', '#06b6d4'], accent: '#8b5cf6' },
  { id: 'nord', nameKey: 'paletteNord', preview: ['#5e81ac', '#81a1c1', '#88c0d0'], accent: '#88c0d0' },
  { id: 'dracula', nameKey: 'paletteDracula', preview: ['#bd93f9', '#ff79c6', '#50fa7b'], accent: '#bd93f9' },
  { id: 'catppuccin', nameKey: 'paletteCatppuccin', preview: ['#cba6f7', '#89b4fa', '#a6e3a1'], accent: '#cba6f7' },
  { id: 'tokyonight', nameKey: 'paletteTokyoNight', preview: ['#7aa2f7', '#bb9af7', '#7dcfff'], accent: '#7aa2f7' },
  { id: 'rosepine', nameKey: 'paletteRosePine', preview: ['#ebbcba', '#9ccfd8', '#c4a7e7'], accent: '#ebbcba' },
  { id: 'gruvbox', nameKey: 'paletteGruvbox', preview: ['#fe8019', '#fabd2f', '#b8bb26'], accent: '#fe8019' },
];

export function isTheme(value: unknown): value is Theme {
  return value === 'system' || value === 'light' || value === 'dark';
}

export function isPaletteId(value: unknown): boolean {
  return palettes.some((p) => p.id === value);
}

// What the page chose while local storage refused it: the choices still hold for the page's life.
const unsaved = new Map<string, string>();

function readStorage(key: string): string | null {
  if (unsaved.has(key)) return unsaved.get(key) ?? null;
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function readStoredTheme(): Theme {
  const stored = readStorage(themeStorageKey);
  return isTheme(stored) ? stored : 'system';
}

export function readStoredPalette(): string {
  const stored = readStorage(paletteStorageKey);
  return stored !== null && isPaletteId(stored) ? stored : 'default';
}

// Writes one stored value; a storage that throws is reported and the choice still applies.
export function writeStored(key: string, value: string, failureText: string): void {
  try {
    window.localStorage.setItem(key, value);
    unsaved.delete(key);
  } catch (error) {
    unsaved.set(key, value);
    reportFailure(failureText, error);
  }
}

const darkQuery = '(prefers-color-scheme: dark)';

function systemPrefersDark(): boolean {
  try {
    return window.matchMedia(darkQuery).matches;
  } catch {
    return false;
  }
}

export function applyAppearance(theme: string, palette: string = readStoredPalette()): void {
  const dark = theme === 'system' ? systemPrefersDark() : theme === 'dark';
  const root = document.documentElement;
  root.classList.toggle('dark', dark);
  root.style.colorScheme = dark ? 'dark' : 'light';
  root.setAttribute('data-palette', palette);
}

export function setTheme(theme: Theme): void {
  writeStored(themeStorageKey, theme, 'Failed to write theme to localStorage:');
  applyAppearance(theme, readStoredPalette());
  invoke('save_theme', { theme }).catch((error: unknown) => {
    reportFailure('Failed to save theme to SQLite:', error);
  });
}

export function setPalette(palette: string): void {
  writeStored(paletteStorageKey, palette, 'Failed to write palette to localStorage:');
  applyAppearance(readStoredTheme(), palette);
  invoke('save_palette', { palette }).catch((error: unknown) => {
    reportFailure('Failed to save palette to SQLite:', error);
  });
}

// Applies the stored choices now and again whenever the system preference changes while the
// stored theme follows the system. Returns the unsubscribe.
export function watchSystemScheme(onChange?: () => void): () => void {
  applyAppearance(readStoredTheme(), readStoredPalette());
  let query: MediaQueryList;
  try {
    query = window.matchMedia(darkQuery);
  } catch {
    return () => {};
  }
  const listener = () => {
    if (readStoredTheme() !== 'system') return;
    applyAppearance('system', readStoredPalette());
    onChange?.();
  };
  query.addEventListener('change', listener);
  return () => query.removeEventListener('change', listener);
}
