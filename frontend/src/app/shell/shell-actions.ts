// The actions the header and the settings view start. Each settles its own failure (written to
// the console) except saving settings, whose promise rejects with the program's error text.
import { utcDateText } from '@/lib/dates';
import { clearPageCaches } from '@/lib/page-caches';
import { useLayoutEffect, useRef, useState } from 'react';
import { emptySummary } from '@/app/shell/empty-summary';
import { clearAllData, exportCsvFile, saveSettings, toggleTracking } from '@/features/settings/api/data-and-settings';
import { exitApp } from '@/lib/api/shell-data';
import type { ActivityInterval, CurrentStatus, DashboardSummary, SettingsSnapshot } from '@/types/ipc';
import { reportFailure } from '@/lib/report-failure';

export interface ActionInputs {
  currentStatus: CurrentStatus | undefined;
  pollStatus: () => Promise<void>;
  fetchDashboard: (silent: boolean) => Promise<void>;
  replaceDay: (summary: DashboardSummary, timeline: ActivityInterval[]) => void;
  setSettings: (settings: SettingsSnapshot) => void;
  loadDevices: () => Promise<void>;
  now?: () => Date;
}

export function csvFileName(now: Date): string {
  return `quorlane_export_${utcDateText(now)}.csv`;
}

export type ShellActions = ReturnType<typeof shellActions>;

// The actions, made once: they read the shell's current values when they run, so views that
// receive them need not redraw when those values change.
export function useShellActions(inputs: ActionInputs): ShellActions {
  const latest = useRef(inputs);
  useLayoutEffect(() => {
    latest.current = inputs;
  });
  // The ref is read only when an action runs, never while rendering.
  // eslint-disable-next-line react-hooks/refs
  const [actions] = useState(() => shellActions(() => latest.current));
  return actions;
}

function shellActions(read: () => ActionInputs) {
  const pollStatus = () => read().pollStatus();
  const fetchDashboard = (silent: boolean) => read().fetchDashboard(silent);
  const now = () => (read().now ?? (() => new Date()))();

  return {
    onToggleTracking: async () => {
      const status = read().currentStatus;
      if (!status) return;
      try {
        await toggleTracking(!status.is_paused);
        await pollStatus();
        await fetchDashboard(false);
      } catch (error) {
        reportFailure('Failed to toggle tracking:', error);
      }
    },

    onSaveSettings: async (settings: SettingsSnapshot) => {
      await saveSettings(settings);
      read().setSettings(settings);
      void pollStatus();
    },

    onExportCsv: async () => {
      try {
        await exportCsvFile(csvFileName(now()));
      } catch (error) {
        reportFailure('Failed to export CSV:', error);
      }
    },

    onClearData: async () => {
      try {
        await clearAllData();
      } catch (error) {
        reportFailure('Failed to clear data:', error);
        return;
      }
      clearPageCaches();
      read().replaceDay(emptySummary(), []);
      void pollStatus();
      void fetchDashboard(false);
    },

    onDataImported: () => {
      void fetchDashboard(false);
      void pollStatus();
      void read().loadDevices();
      clearPageCaches();
    },

    onExitApp: () => {
      exitApp().catch((error: unknown) => reportFailure('Failed to exit app:', error));
    },
  };
}
