import { Laptop } from 'lucide-react';
import { useLanguage } from '@/lib/i18n/use-language';
import type { DeviceInfo } from '@/types/ipc';

export interface DeviceFilterProps {
  devices: DeviceInfo[];
  selectedDevice: string;
  onSelectDevice: (device: string) => void;
}

// Two or more devices: a list with "all" first. One: a read-only chip on wide windows. None: nothing.
export function DeviceFilter({ devices, selectedDevice, onSelectDevice }: DeviceFilterProps) {
  const { t } = useLanguage();
  if (devices.length === 0) return null;
  if (devices.length === 1) {
    const [device] = devices;
    return (
      <span
        className="hidden items-center gap-1.5 rounded-lg border border-theme-border bg-theme-surface px-2.5 py-1.5 text-xs text-slate-600 lg:flex dark:text-slate-300"
        title={`Current Device: ${device.device_name} (${device.os_platform})`}
        data-testid="device-chip"
      >
        <Laptop className="h-3.5 w-3.5 shrink-0" aria-hidden />
        <span className="max-w-[110px] truncate">{device.device_name}</span>
      </span>
    );
  }
  return (
    <label className="flex items-center gap-1.5 rounded-lg border border-theme-border bg-theme-surface px-2 py-1 text-xs text-slate-600 focus-within:ring-2 focus-within:ring-theme-accent dark:text-slate-300">
      <Laptop className="h-3.5 w-3.5 shrink-0" aria-hidden />
      <select
        value={selectedDevice}
        onChange={(event) => onSelectDevice(event.target.value)}
        className="max-w-48 bg-transparent py-0.5 dark:bg-transparent"
        aria-label={t('deviceFilterLabel')}
        data-testid="device-select"
      >
        <option value="all">{`${t('filterAllDevices')} (${devices.length})`}</option>
        {devices.map((device) => (
          <option key={device.device_name} value={device.device_name}>
            {`${device.device_name} (${device.os_platform})`}
          </option>
        ))}
      </select>
    </label>
  );
}
