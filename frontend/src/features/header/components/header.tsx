import { Monitor, Moon, Power, RefreshCw, Sun } from 'lucide-react';
import { DeviceFilter } from '@/features/header/components/device-filter';
import { StatusCard } from '@/features/header/components/status-card';
import type { Theme } from '@/lib/appearance';
import { useLanguage } from '@/lib/i18n/use-language';
import type { StatusClock } from '@/lib/status-clock';
import type { CurrentStatus, DeviceInfo } from '@/types/ipc';

export interface HeaderProps {
  currentStatus: CurrentStatus | undefined;
  // The status's ticking seconds; without it the status's own are shown.
  statusClock?: StatusClock;
  onRefresh: () => void;
  isLoading: boolean;
  theme: Theme;
  onCycleTheme: () => void;
  onExitApp: () => void;
  availableDevices?: DeviceInfo[];
  selectedDevice?: string;
  onSelectDevice: (device: string) => void;
}

const iconButton =
  'flex h-8 items-center gap-1.5 rounded-lg border border-theme-border bg-theme-surface px-2.5 text-xs font-medium text-slate-700 hover:bg-slate-500/10 dark:text-slate-200';

export function Header({
  currentStatus,
  statusClock,
  onRefresh,
  isLoading,
  theme,
  onCycleTheme,
  onExitApp,
  availableDevices = [],
  selectedDevice = 'all',
  onSelectDevice,
}: HeaderProps) {
  const { t } = useLanguage();
  const themeLabel = theme === 'light' ? t('themeLight') : theme === 'dark' ? t('themeDark') : t('themeSystem');
  const ThemeIcon = theme === 'light' ? Sun : theme === 'dark' ? Moon : Monitor;
  const themeIconColor = theme === 'light' ? 'text-amber-500' : theme === 'dark' ? 'text-indigo-400' : '';

  return (
    <header
      className="sticky top-0 z-20 flex shrink-0 flex-wrap items-center gap-3 border-b border-theme-border bg-theme-surface px-6 py-3 backdrop-blur"
      data-testid="header"
    >
      <StatusCard status={currentStatus} clock={statusClock} />
      <div className="flex shrink-0 items-center gap-2">
        <DeviceFilter devices={availableDevices} selectedDevice={selectedDevice} onSelectDevice={onSelectDevice} />
        <button
          type="button"
          className={iconButton}
          title={themeLabel}
          onClick={onCycleTheme}
          data-testid="theme-button"
          data-theme={theme}
        >
          <ThemeIcon className={`h-4 w-4 ${themeIconColor}`} aria-hidden />
          <span className="whitespace-nowrap">{themeLabel}</span>
        </button>
        <button
          type="button"
          className={iconButton}
          title={t('refresh')}
          aria-label={t('refresh')}
          onClick={onRefresh}
          data-testid="refresh-button"
        >
          <RefreshCw
            className={`h-4 w-4 ${isLoading ? 'animate-spin' : ''}`}
            aria-hidden
            data-testid={isLoading ? 'refresh-spinning' : undefined}
          />
        </button>
        <span className="mx-1 h-6 w-px bg-theme-border" aria-hidden />
        {/* Below a 1280 px window the exit button shows its icon alone (its name stays as tooltip
            and accessible name), so that the header keeps one row beside the device list. */}
        <button
          type="button"
          className="flex h-8 items-center gap-1.5 rounded-lg border border-rose-500/40 px-2.5 text-xs font-semibold text-rose-600 hover:bg-rose-600 hover:text-white dark:text-rose-400"
          title={t('exitApp')}
          aria-label={t('exitApp')}
          onClick={onExitApp}
          data-testid="exit-button"
        >
          <Power className="h-4 w-4" aria-hidden />
          <span className="hidden whitespace-nowrap xl:inline">{t('exitApp')}</span>
        </button>
      </div>
    </header>
  );
}
