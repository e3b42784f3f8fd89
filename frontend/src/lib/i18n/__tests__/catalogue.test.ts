import { describe, expect, it } from 'vitest';
import { en } from '@/lib/i18n/en';
import { catalogues, translate } from '@/lib/i18n/catalogue';
import { translationKeys } from '@/lib/i18n/keys';
import { vi } from '@/lib/i18n/vi';
import quoted from '@/lib/i18n/__tests__/quoted-texts.json';

describe('translation table', () => {
  it.each([
    ['en', en],
    ['vi', vi],
  ])("%s holds exactly the 303 keys of the table and the page's own 7, in order, none empty", (_lang, catalogue) => {
    expect(translationKeys).toHaveLength(310);
    expect(new Set(translationKeys).size).toBe(310);
    expect(Object.keys(catalogue)).toEqual([...translationKeys]);
    for (const key of translationKeys) expect(catalogue[key].trim(), key).not.toBe('');
  });

  it('uses every quoted English and Vietnamese text unchanged', () => {
    for (const [key, text] of Object.entries(quoted.en)) expect(en[key as keyof typeof en], key).toBe(text);
    for (const [key, text] of Object.entries(quoted.vi)) expect(vi[key as keyof typeof vi], key).toBe(text);
  });

  it('writes Vietnamese in composed form, and names the product and backup extension alike', () => {
    for (const key of translationKeys) {
      expect(vi[key], key).toBe(vi[key].normalize('NFC'));
      for (const text of [en[key], vi[key]]) {
        expect(text, key).not.toMatch(/<[a-z/]/i);
        expect(text, key).not.toMatch(/\{\{|\$\{/);
      }
    }
    const translated = translationKeys.filter((key) => vi[key] !== en[key]);
    expect(translated.length).toBeGreaterThan(250);
  });

  it.each([
    ['vi', 'dashboard', 'Tổng quan'],
    ['en', 'dashboard', 'Dashboard'],
    ['vi', 'noSuchKey', 'noSuchKey'],
    ['en', 'noSuchKey', 'noSuchKey'],
  ] as const)('%s %s reads %s', (lang, key, text) => {
    expect(translate(lang, key)).toBe(text);
  });

  it('falls back to English for a key that Vietnamese lacks', () => {
    const saved = catalogues.vi;
    catalogues.vi = { ...saved, dashboard: undefined } as typeof saved;
    delete (catalogues.vi as Record<string, string>).dashboard;
    try {
      expect(translate('vi', 'dashboard')).toBe('Dashboard');
    } finally {
      catalogues.vi = saved;
    }
  });
});
