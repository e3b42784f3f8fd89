// How each day type is shown: its label, icon and tint.
import type { DayTypeId } from '@/lib/day-rules';
import type { Tint } from '@/lib/categories';
import type { TranslationKey } from '@/lib/i18n/keys';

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
