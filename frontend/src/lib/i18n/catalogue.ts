// The translation table: one catalogue per language, each keyed by every `TranslationKey`.
import { en } from '@/lib/i18n/en';
import type { TranslationKey } from '@/lib/i18n/keys';
import { vi } from '@/lib/i18n/vi';

export type Language = 'en' | 'vi';
export type Catalogue = Record<TranslationKey, string>;

export const catalogues: Record<Language, Partial<Catalogue>> = { en, vi };

export function isLanguage(value: unknown): value is Language {
  return value === 'en' || value === 'vi';
}

// The key's text in `lang`; else the English text; else the key itself. Never fails, so a key
// that arrives at run time from outside the union still shows something readable.
export function translate(lang: Language, key: string): string {
  const own = (catalogues[lang] as Record<string, string | undefined>)[key];
  if (own !== undefined) return own;
  const english = (catalogues.en as Record<string, string | undefined>)[key];
  return english ?? key;
}
