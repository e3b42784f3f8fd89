// What the shell loads once when the page starts: devices, platform information, the settings
// (applied to language, theme and palette) and the earliest recorded time.
import { useCallback, useEffect, useState } from 'react';
import { isLanguage, type Language } from '@/lib/i18n/catalogue';
import { invoke } from '@/lib/ipc';
import type { DeviceInfo, PlatformInfo, SettingsSnapshot } from '@/types/ipc';
import { reportFailure } from '@/lib/report-failure';

export const defaultSettings: SettingsSnapshot = { idle_threshold_seconds: 30, autostart: false };

export interface MountInputs {
  setLanguage: (lang: Language) => void;
  applySettings: (snapshot: SettingsSnapshot) => void;
}

export function useMountSequence({ setLanguage, applySettings }: MountInputs) {
  const [availableDevices, setAvailableDevices] = useState<DeviceInfo[]>([]);
  const [platformInfo, setPlatformInfo] = useState<PlatformInfo>();
  const [settings, setSettings] = useState<SettingsSnapshot>(defaultSettings);
  const [earliestMs, setEarliestMs] = useState<number | null>(null);

  const loadDevices = useCallback(async () => {
    try {
      setAvailableDevices(await invoke<DeviceInfo[]>('get_available_devices'));
    } catch (error) {
      reportFailure('Failed to load available devices:', error);
    }
  }, []);

  useEffect(() => {
    // The state is set when the reply arrives, not during the effect.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    void loadDevices();
    invoke<PlatformInfo>('get_platform_info')
      .then(setPlatformInfo)
      .catch((error: unknown) => reportFailure('Failed to load platform info:', error));
    invoke<SettingsSnapshot>('get_settings')
      .then((snapshot) => {
        setSettings(snapshot);
        if (isLanguage(snapshot.language)) setLanguage(snapshot.language);
        applySettings(snapshot);
      })
      .catch((error: unknown) => reportFailure('Failed to load settings:', error));
    invoke<number | null>('get_earliest_timestamp')
      .then(setEarliestMs)
      .catch((error: unknown) => reportFailure('Failed to load earliest timestamp:', error));
    // Once, when the page starts.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  return { availableDevices, platformInfo, settings, setSettings, earliestMs, loadDevices };
}
