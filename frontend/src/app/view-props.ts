// Everything the page shell hands to the views. Each view declares the part of it that it reads
// (its own props interface), so a view can be registered without knowing the rest.
import type { Theme } from '@/lib/appearance';
import type { ActivityInterval, DashboardSummary, PlatformInfo, SettingsSnapshot } from '@/types/ipc';

export const tabIds = [
  'dashboard',
  'reports',
  'activity',
  'overview',
  'profile',
  'methodology',
  'settings',
  'about',
] as const;
export type TabId = (typeof tabIds)[number];

export interface ShellViewProps {
  // The shown day (dashboard and activity history): its figures, and the date they belong to,
  // which moves to a newly chosen day only with that day's figures.
  summary: DashboardSummary | undefined;
  timelineIntervals: ActivityInterval[];
  intervals: ActivityInterval[];
  selectedDate: Date;
  dayStartMs: number;
  dayEndMs: number;
  isToday: boolean;
  // The day navigation, on the chosen day (which may still be loading).
  isEarliestDay: boolean;
  isTodayChosen: boolean;
  onPrevDay: () => void;
  onNextDay: () => void;
  onSetToday: () => void;
  // Profile.
  onNavigateOverview: () => void;
  // Methodology and about.
  osPlatform: string | undefined;
  // Settings.
  theme: Theme;
  onSetTheme: (theme: Theme) => void;
  palette: string;
  onSetPalette: (palette: string) => void;
  settings: SettingsSnapshot;
  onSaveSettings: (settings: SettingsSnapshot) => Promise<void>;
  isTrackingPaused: boolean;
  onToggleTracking: () => void;
  onExportCsv: () => Promise<void>;
  onClearData: () => void;
  onDataImported: () => void;
  platformInfo: PlatformInfo | undefined;
}
