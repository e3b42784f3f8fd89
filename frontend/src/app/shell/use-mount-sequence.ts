// What the shell loads once when the page starts: devices, platform information, the settings
// (applied to language, theme and palette) and the earliest recorded time.
import { useEffect, useState } from 'react';
import { getAvailableDevices, getPlatformInfo, getSettings } from '@/lib/api/shell-data';
import { useEarliestTimestamp } from '@/lib/api/get-earliest-timestamp';
import { isLanguage, type Language } from '@/lib/i18n/catalogue';
import { useCommand } from '@/lib/use-command';
import type { DeviceInfo, SettingsSnapshot } from '@/types/ipc';

export const defaultSettings: SettingsSnapshot = { idle_threshold_seconds: 30, autostart: false };

const noDevices: DeviceInfo[] = [];

export interface MountInputs {
  setLanguage: (lang: Language) => void;
  applySettings: (snapshot: SettingsSnapshot) => void;
}

export function useMountSequence({ setLanguage, applySettings }: MountInputs) {
  const devices = useCommand(getAvailableDevices, [], { failure: 'Failed to load available devices:' });
  const platform = useCommand(getPlatformInfo, [], { failure: 'Failed to load platform info:' });
  const stored = useCommand(getSettings, [], { failure: 'Failed to load settings:' });
  const earliestMs = useEarliestTimestamp('Failed to load earliest timestamp:');

  // The settings shown: the program's once read, then what the page saved.
  const [settings, setSettings] = useState<SettingsSnapshot>(defaultSettings);
  const [read, setRead] = useState<SettingsSnapshot>();
  if (stored.data && stored.data !== read) {
    setRead(stored.data);
    setSettings(stored.data);
  }

  useEffect(() => {
    if (!stored.data) return;
    if (isLanguage(stored.data.language)) setLanguage(stored.data.language);
    applySettings(stored.data);
  }, [stored.data, setLanguage, applySettings]);

  return {
    availableDevices: devices.data ?? noDevices,
    platformInfo: platform.data,
    settings,
    setSettings,
    earliestMs,
    loadDevices: devices.refetch,
  };
}
