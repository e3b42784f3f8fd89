import { expect, test } from 'vitest';
import { platformTile } from '@/features/about/platform-tile';

test.each([
  [undefined, 'Win32 API', 'SetWinEventHook & GetLastInputInfo'],
  ['windows', 'Win32 API', 'SetWinEventHook & GetLastInputInfo'],
  ['linux', 'X11 & D-Bus', '_NET_ACTIVE_WINDOW, XScreenSaver idle & logind signals'],
])('platform %j', (platform, title, subtitle) => {
  expect(platformTile(platform)).toEqual({ title, subtitle });
});
