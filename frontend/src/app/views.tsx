// Which component draws each tab. A tab without an entry shows an empty main area.
// To add a view: import it and add one entry, e.g. `dashboard: DashboardView,`.
import type { ComponentType } from 'react';
import type { ShellViewProps, TabId } from '@/app/view-props';
import { AboutView } from '@/features/about/components/about-view';
import { DashboardView } from '@/features/dashboard/components/dashboard-view';
import { HistoryView } from '@/features/history/components/history-view';
import { MethodologyView } from '@/features/methodology/components/methodology-view';
import { OverviewView } from '@/features/overview/components/overview-view';
import { ProfileView } from '@/features/profile/components/profile-view';
import { ReportsView } from '@/features/reports/components/reports-view';
import { SettingsView } from '@/features/settings/components/settings-view';

export const views: Partial<Record<TabId, ComponentType<ShellViewProps>>> = {
  dashboard: DashboardView,
  activity: HistoryView,
  reports: ReportsView,
  overview: OverviewView,
  profile: ProfileView,
  methodology: MethodologyView,
  about: AboutView,
  settings: SettingsView,
};
