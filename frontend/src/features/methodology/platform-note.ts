import type { TranslationKey } from '@/lib/i18n/keys';

// The first note of the active-work card: the Windows wording only where the program says it
// runs on Windows; the generic wording elsewhere and until the platform is known.
export function activeWorkNoteKey(osPlatform: string | undefined): TranslationKey {
  return osPlatform === 'windows' ? 'ruleActiveWorkNote1Win' : 'ruleActiveWorkNote1';
}
