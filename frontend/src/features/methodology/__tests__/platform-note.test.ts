import { expect, test } from 'vitest';
import { activeWorkNoteKey } from '@/features/methodology/platform-note';
import { translate } from '@/lib/i18n/catalogue';

test.each([
  [undefined, '• Samples foreground active window every 1 second via OS native APIs.'],
  ['linux', '• Samples foreground active window every 1 second via OS native APIs.'],
  ['windows', '• Samples foreground active window every 1 second via Win32 API.'],
  ['Windows', '• Samples foreground active window every 1 second via OS native APIs.'],
])('platform %j', (platform, text) => {
  expect(translate('en', activeWorkNoteKey(platform))).toBe(text);
});
