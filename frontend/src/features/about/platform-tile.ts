// The technology card's platform tile names the interfaces the tracker uses where it runs: on
// Linux the X11 window properties, the X screen-saver idle time and D-Bus session signals.
export interface PlatformTile {
  title: string;
  subtitle: string;
}

export function platformTile(osPlatform: string | undefined): PlatformTile {
  return osPlatform === 'linux'
    ? { title: 'X11 & D-Bus', subtitle: '_NET_ACTIVE_WINDOW, XScreenSaver idle & logind signals' }
    : { title: 'Win32 API', subtitle: 'SetWinEventHook & GetLastInputInfo' };
}
