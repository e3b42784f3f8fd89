// The day type that a day's category totals earn, and how each type is shown.
import type { Tint } from '@/lib/categories';
import type { TranslationKey } from '@/lib/i18n/keys';

export type DayTypeId =
  | 'offline_day'
  | 'hard_work'
  | 'light_day'
  | 'online_day'
  | 'lazy_work'
  | 'zen_master';

export interface DayTypeDisplay {
  id: DayTypeId;
  labelKey: TranslationKey;
  icon: string;
  tint: Tint;
}

export const dayTypes: Record<DayTypeId, DayTypeDisplay> = {
  offline_day: { id: 'offline_day', labelKey: 'dayTypeOfflineDay', icon: '🌿', tint: 'teal' },
  hard_work: { id: 'hard_work', labelKey: 'dayTypeHardWork', icon: '🔥', tint: 'blue' },
  light_day: { id: 'light_day', labelKey: 'dayTypeLightDay', icon: '💡', tint: 'purple' },
  online_day: { id: 'online_day', labelKey: 'dayTypeOnlineDay', icon: '🌐', tint: 'sky' },
  lazy_work: { id: 'lazy_work', labelKey: 'dayTypeLazyWork', icon: '🛋️', tint: 'amber' },
  zen_master: { id: 'zen_master', labelKey: 'dayTypeZenMaster', icon: '☯️', tint: 'emerald' },
};

export type CategorySeconds = Record<string, number>;

function sum(map: CategorySeconds, names: string[]): number {
  return names.reduce((total, name) => total + (map[name] ?? 0), 0);
}

export function dayType(map: CategorySeconds | null | undefined): DayTypeId | null {
  if (!map) return null;
  const active = Object.entries(map)
    .filter(([name, seconds]) => name !== 'Idle' && seconds > 0)
    .reduce((total, [, seconds]) => total + seconds, 0);
  if (active === 0) return null;
  if (active < 7200) return 'offline_day';

  const core = sum(map, ['Core Work', 'Development', 'Productivity', 'Design']);
  const ai = sum(map, ['AI & LLMs', 'AI / Research']);
  const research = sum(map, ['Research & Reading', 'Knowledge & AI']);
  const communication = sum(map, ['Communication']);
  const leisure = sum(map, ['Leisure & Social', 'Entertainment']);
  const gaming = sum(map, ['Gaming']);

  if (core >= 14_400) return 'hard_work';
  if (research + ai >= 16_200) return 'light_day';
  if (communication + leisure > 14_400) return 'online_day';
  if (core < 5400 && leisure + gaming > 10_800) return 'lazy_work';
  if (core >= 3600 && core < 9000) {
    const others = [ai, research, communication, leisure];
    const balanced =
      others.every((s) => s < 7200) &&
      others.some((s) => s > 0) &&
      others.filter((s) => s > 0).every((s) => s >= 1800 && s < 7200);
    if (balanced) return 'zen_master';
  }
  return null;
}
