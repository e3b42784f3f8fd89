// The language hook: the current language, its setter, the lookup and the category labels.
// Every mounted hook reads one shared value, so a thousand table rows cost one pair of window
// listeners and share the same lookup functions.
import { useSyncExternalStore } from 'react';
import { categoryDisplay } from '@/lib/categories';
import { isLanguage, translate, type Language } from '@/lib/i18n/catalogue';
import type { TranslationKey } from '@/lib/i18n/keys';
import { languageEvent, languageStorageKey, readStoredLanguage, storeLanguage } from '@/lib/i18n/language';

export interface LanguageApi {
  lang: Language;
  setLanguage: (lang: Language) => void;
  t: (key: TranslationKey) => string;
  translateCategory: (category: string) => string;
}

// The shown language while any hook is mounted; read again from storage when the first one mounts.
let shown: Language | null = null;
const listeners = new Set<() => void>();

function show(lang: Language) {
  if (lang === shown) return;
  shown = lang;
  listeners.forEach((listener) => listener());
}

const onChanged = (event: Event) => {
  const detail = (event as CustomEvent<unknown>).detail;
  if (isLanguage(detail)) show(detail);
};
const onStorage = (event: StorageEvent) => {
  if (event.key === languageStorageKey && isLanguage(event.newValue)) show(event.newValue);
};

function subscribe(listener: () => void): () => void {
  if (listeners.size === 0) {
    shown = readStoredLanguage();
    window.addEventListener(languageEvent, onChanged);
    window.addEventListener('storage', onStorage);
  }
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
    if (listeners.size > 0) return;
    window.removeEventListener(languageEvent, onChanged);
    window.removeEventListener('storage', onStorage);
    shown = null;
  };
}

const snapshot = (): Language => shown ?? readStoredLanguage();

function setLanguage(next: Language) {
  show(next);
  storeLanguage(next);
}

const apis = new Map<Language, LanguageApi>();

function apiFor(lang: Language): LanguageApi {
  let api = apis.get(lang);
  if (!api) {
    const labels = new Map<string, string>();
    api = {
      lang,
      setLanguage,
      t: (key) => translate(lang, key),
      translateCategory: (category) => {
        let label = labels.get(category);
        if (label === undefined) {
          const { labelKey } = categoryDisplay(category);
          label = labelKey ? translate(lang, labelKey) : category;
          labels.set(category, label);
        }
        return label;
      },
    };
    apis.set(lang, api);
  }
  return api;
}

export function useLanguage(): LanguageApi {
  return apiFor(useSyncExternalStore(subscribe, snapshot));
}
