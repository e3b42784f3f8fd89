// Which component draws each tab. A tab without an entry shows an empty main area.
// To add a view: import it and add one entry, e.g. `dashboard: DashboardView,`.
import type { ComponentType } from 'react';
import type { ShellViewProps, TabId } from '@/app/view-props';
import { SettingsView } from '@/features/settings/components/settings-view';

export const views: Partial<Record<TabId, ComponentType<ShellViewProps>>> = {
  settings: SettingsView,
};
