// The seven key figures of the dashboard: value and caption texts from a day's summary, with the
// empty texts when there is none.
import { flowText, switchValue } from '@/lib/day-rules';
import { formatDurationShort } from '@/lib/format';
import type { TranslationKey } from '@/lib/i18n/keys';
import type { DashboardSummary } from '@/types/ipc';

export type FigureId = 'active' | 'idle' | 'focus' | 'streak' | 'topApp' | 'topSite' | 'switching';

export interface FigureText {
  id: FigureId;
  labelKey: TranslationKey;
  value: string;
  valueTitle?: string;
  caption: string;
  captionTitle?: string;
}

type Translate = (key: TranslationKey) => string;

function topEntry(name: string | undefined, seconds: number, percentage: number, t: Translate) {
  return name === undefined
    ? { value: '—', valueTitle: 'None', caption: t('noData') }
    : { value: name, valueTitle: name, caption: `${formatDurationShort(seconds)} (${percentage}%)` };
}

export function keyFigures(summary: DashboardSummary | undefined, t: Translate): FigureText[] {
  const active = summary?.total_active_seconds ?? 0;
  const idle = summary?.total_idle_seconds ?? 0;
  const tracked = active + idle;
  const streak = summary?.longest_core_work_streak_seconds ?? 0;
  const switches = summary?.context_switches_count ?? 0;
  const rate = summary?.context_switching_rate ?? 0;
  const topApp = summary?.top_apps[0];
  const topSite = summary?.top_websites[0];
  const flow = flowText(t, active, switches, rate);

  return [
    {
      id: 'active',
      labelKey: 'activeWorkTime',
      value: formatDurationShort(active),
      caption: tracked > 0 ? `${Math.round((active / tracked) * 100)}% ${t('ofTrackedTime')}` : t('noActivityRecorded'),
    },
    {
      id: 'idle',
      labelKey: 'awayIdleTime',
      value: formatDurationShort(idle),
      caption: idle > 0 ? `${formatDurationShort(idle)} ${t('afkBreak')}` : t('noBreaks'),
    },
    {
      id: 'focus',
      labelKey: 'focusScore',
      value: tracked > 0 ? `${summary?.productive_percentage ?? 0}%` : '—',
      caption: tracked > 0 ? t('activeVsAfkRatio') : t('noActivityRecorded'),
    },
    {
      id: 'streak',
      labelKey: 'longestCoreWorkStreak',
      value: formatDurationShort(streak),
      caption: streak > 0 ? t('consecutiveStreak') : t('noStreak'),
    },
    {
      id: 'topApp',
      labelKey: 'topApplication',
      ...topEntry(topApp?.name, topApp?.total_seconds ?? 0, topApp?.percentage ?? 0, t),
    },
    {
      id: 'topSite',
      labelKey: 'topWebsite',
      ...topEntry(topSite?.domain, topSite?.total_seconds ?? 0, topSite?.percentage ?? 0, t),
    },
    {
      id: 'switching',
      labelKey: 'contextSwitching',
      value: switchValue(active, switches, rate),
      caption: active > 0 ? flow : t('noActivityRecorded'),
      captionTitle: flow,
    },
  ];
}
