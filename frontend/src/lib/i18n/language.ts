// Where the interface language is kept: local storage (read at start), a window event that keeps
// every mounted component in step, and the program's "language" setting.
import { isLanguage, type Language } from '@/lib/i18n/catalogue';
import { invoke } from '@/lib/ipc';
import { reportFailure } from '@/lib/report-failure';

export const languageStorageKey = 'quorlane_language';
export const languageEvent = 'quorlane_language_changed';

// The stored language; anything else, an unreadable storage included, reads as English.
export function readStoredLanguage(): Language {
  try {
    const stored = window.localStorage.getItem(languageStorageKey);
    return isLanguage(stored) ? stored : 'en';
  } catch {
    return 'en';
  }
}

// Stores `lang` everywhere it lives. A failing storage is reported and the other steps still run.
export function storeLanguage(lang: Language): void {
  try {
    window.localStorage.setItem(languageStorageKey, lang);
  } catch (error) {
    reportFailure('Failed to write language to localStorage:', error);
  }
  window.dispatchEvent(new CustomEvent(languageEvent, { detail: lang }));
  invoke('save_language', { language: lang }).catch((error: unknown) => {
    reportFailure('Failed to save language to SQLite:', error);
  });
}
