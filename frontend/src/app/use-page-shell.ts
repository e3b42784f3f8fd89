// The page shell's shared state and handlers: the active tab, appearance, live status, the shown
// day with its data and device filter, and what was loaded at mount.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useAppearanceState } from '@/app/shell/use-appearance-state';
import { useDashboardData } from '@/app/shell/use-dashboard-data';
import { useDayWindow } from '@/app/shell/use-day-window';
import { useLiveRefresh } from '@/app/shell/use-live-refresh';
import { useMountSequence } from '@/app/shell/use-mount-sequence';
import { useShownDay } from '@/app/shell/use-shown-day';
import { useShellActions } from '@/app/shell/shell-actions';
import { useStatusPoll, type LiveRecord } from '@/app/shell/use-status-poll';
import type { ShellViewProps, TabId } from '@/app/view-props';
import { useLanguage } from '@/lib/i18n/use-language';

export function usePageShell() {
  const [activeTab, setActiveTab] = useState<TabId>('dashboard');
  const [selectedDevice, setSelectedDevice] = useState('all');
  const { setLanguage } = useLanguage();
  const appearance = useAppearanceState();
  const mount = useMountSequence({ setLanguage, applySettings: appearance.applySettings });
  const day = useDayWindow(mount.earliestMs);
  const data = useDashboardData(day.dayStartMs, day.dayEndMs, selectedDevice);
  const shownDay = useShownDay(day, data.shownDay);

  const live = useRef<LiveRecord>({
    activeTab,
    isToday: day.isToday,
    fetchDashboard: data.fetchDashboard,
  });
  useEffect(() => {
    live.current = { activeTab, isToday: day.isToday, fetchDashboard: data.fetchDashboard };
  });
  const { currentStatus, statusClock, pollStatus } = useStatusPoll(live);

  useLiveRefresh({
    activeTab,
    dayStartMs: day.dayStartMs,
    dayEndMs: day.dayEndMs,
    selectedDevice,
    isToday: day.isToday,
    fetchDashboard: data.fetchDashboard,
    pollStatus,
  });

  const actions = useShellActions({
    currentStatus,
    pollStatus,
    fetchDashboard: data.fetchDashboard,
    replaceDay: data.replace,
    setSettings: mount.setSettings,
    loadDevices: mount.loadDevices,
  });

  const timelineIntervals = useMemo(
    () =>
      selectedDevice === 'all'
        ? data.timeline
        : data.timeline.filter((interval) => interval.device_name === selectedDevice),
    [data.timeline, selectedDevice],
  );

  const navigateOverview = useCallback(() => setActiveTab('overview'), []);
  const isTrackingPaused = currentStatus?.is_paused ?? false;
  // Built only when one of its inputs changes, so the active view does not redraw every second
  // with the status poll.
  const viewProps = useMemo<ShellViewProps>(
    () => ({
      summary: data.summary,
      timelineIntervals,
      intervals: timelineIntervals,
      ...shownDay,
      onNavigateOverview: navigateOverview,
      osPlatform: mount.platformInfo?.os_platform,
      theme: appearance.theme,
      onSetTheme: appearance.onSetTheme,
      palette: appearance.palette,
      onSetPalette: appearance.onSetPalette,
      settings: mount.settings,
      onSaveSettings: actions.onSaveSettings,
      isTrackingPaused,
      onToggleTracking: actions.onToggleTracking,
      onExportCsv: actions.onExportCsv,
      onClearData: actions.onClearData,
      onDataImported: actions.onDataImported,
      platformInfo: mount.platformInfo,
    }),
    [
      data.summary,
      timelineIntervals,
      shownDay,
      navigateOverview,
      mount.platformInfo,
      mount.settings,
      appearance.theme,
      appearance.onSetTheme,
      appearance.palette,
      appearance.onSetPalette,
      isTrackingPaused,
      actions,
    ],
  );

  const headerProps = {
    currentStatus,
    statusClock,
    onRefresh: () => void data.fetchDashboard(false),
    isLoading: data.isLoading,
    theme: appearance.theme,
    onCycleTheme: appearance.onCycleTheme,
    onExitApp: actions.onExitApp,
    availableDevices: mount.availableDevices,
    selectedDevice,
    onSelectDevice: setSelectedDevice,
  };

  return { activeTab, setActiveTab, viewProps, headerProps, platformInfo: mount.platformInfo };
}
