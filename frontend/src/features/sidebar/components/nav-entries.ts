import {
  BookOpen,
  ChartColumn,
  History,
  Info,
  LayoutDashboard,
  Settings,
  Sparkles,
  User,
  type LucideIcon,
} from 'lucide-react';
import type { TranslationKey } from '@/lib/i18n/keys';

export interface NavEntry {
  tab: string;
  label: TranslationKey;
  description: TranslationKey;
  icon: LucideIcon;
}

export const navEntries: NavEntry[] = [
  { tab: 'dashboard', label: 'dashboard', description: 'dashboardDesc', icon: LayoutDashboard },
  { tab: 'reports', label: 'reports', description: 'reportsDesc', icon: ChartColumn },
  { tab: 'activity', label: 'activityHistory', description: 'activityHistoryDesc', icon: History },
  { tab: 'overview', label: 'overview', description: 'overviewDesc', icon: Sparkles },
  { tab: 'profile', label: 'profile', description: 'profileDesc', icon: User },
  { tab: 'methodology', label: 'methodology', description: 'methodologyDesc', icon: BookOpen },
  { tab: 'settings', label: 'settings', description: 'settingsDesc', icon: Settings },
  { tab: 'about', label: 'about', description: 'aboutDescShort', icon: Info },
];
