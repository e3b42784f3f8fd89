// The language hook: the current language, its setter, the lookup and the category labels.
import { useCallback, useEffect, useState } from 'react';
import { categoryDisplay } from '@/lib/categories';
import { isLanguage, translate, type Language } from '@/lib/i18n/catalogue';
import type { TranslationKey } from '@/lib/i18n/keys';
import {
  LANGUAGE_EVENT,
  LANGUAGE_STORAGE_KEY,
  readStoredLanguage,
  storeLanguage,
} from '@/lib/i18n/language';

export interface LanguageApi {
  lang: Language;
  setLanguage: (lang: Language) => void;
  t: (key: TranslationKey) => string;
  translateCategory: (category: string) => string;
}

export function useLanguage(): LanguageApi {
  const [lang, setLang] = useState<Language>(readStoredLanguage);

  useEffect(() => {
    const onChanged = (event: Event) => {
      const detail = (event as CustomEvent<unknown>).detail;
      if (isLanguage(detail)) setLang(detail);
    };
    const onStorage = (event: StorageEvent) => {
      if (event.key === LANGUAGE_STORAGE_KEY && isLanguage(event.newValue)) setLang(event.newValue);
    };
    window.addEventListener(LANGUAGE_EVENT, onChanged);
    window.addEventListener('storage', onStorage);
    return () => {
      window.removeEventListener(LANGUAGE_EVENT, onChanged);
      window.removeEventListener('storage', onStorage);
    };
  }, []);

  const setLanguage = useCallback((next: Language) => {
    setLang(next);
    storeLanguage(next);
  }, []);
  const t = useCallback((key: TranslationKey) => translate(lang, key), [lang]);
  const translateCategory = useCallback(
    (category: string) => {
      const { labelKey } = categoryDisplay(category);
      return labelKey ? translate(lang, labelKey) : category;
    },
    [lang],
  );
  return { lang, setLanguage, t, translateCategory };
}
