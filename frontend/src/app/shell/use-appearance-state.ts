// The theme and palette the page shows, started from local storage, kept in step with the system
// preference, and changed by the header's theme button and the settings pickers.
import { useCallback, useEffect, useState } from 'react';
import {
  applyAppearance,
  isTheme,
  paletteStorageKey,
  readStoredPalette,
  readStoredTheme,
  setPalette as storePalette,
  setTheme as storeTheme,
  themeStorageKey,
  themeOrder,
  writeStored,
  watchSystemScheme,
  type Theme,
} from '@/lib/appearance';
import type { SettingsSnapshot } from '@/types/ipc';

export function useAppearanceState() {
  const [theme, setThemeState] = useState<Theme>(readStoredTheme);
  const [palette, setPaletteState] = useState<string>(readStoredPalette);

  useEffect(() => {
    // Reads the stored values back whenever the system preference changes.
    return watchSystemScheme(() => {
      setThemeState(readStoredTheme());
      setPaletteState(readStoredPalette());
    });
  }, []);

  const onSetTheme = useCallback((next: Theme) => {
    setThemeState(next);
    storeTheme(next);
  }, []);

  const onSetPalette = useCallback((next: string) => {
    setPaletteState(next);
    storePalette(next);
  }, []);

  const onCycleTheme = useCallback(() => {
    const next = themeOrder[(themeOrder.indexOf(theme) + 1) % themeOrder.length];
    onSetTheme(next);
  }, [theme, onSetTheme]);

  // The program's stored choices win over local storage at start; nothing is sent back.
  const applySettings = useCallback((snapshot: SettingsSnapshot) => {
    const snapshotTheme = isTheme(snapshot.theme) ? snapshot.theme : undefined;
    const snapshotPalette = snapshot.palette ? snapshot.palette : undefined;
    if (snapshotTheme) {
      setThemeState(snapshotTheme);
      writeStored(themeStorageKey, snapshotTheme, 'Failed to write theme to localStorage:');
      applyAppearance(snapshotTheme, snapshotPalette ?? readStoredPalette());
    }
    if (snapshotPalette) {
      setPaletteState(snapshotPalette);
      writeStored(paletteStorageKey, snapshotPalette, 'Failed to write palette to localStorage:');
      applyAppearance(snapshotTheme ?? readStoredTheme(), snapshotPalette);
    }
  }, []);

  return { theme, palette, onSetTheme, onSetPalette, onCycleTheme, applySettings };
}
