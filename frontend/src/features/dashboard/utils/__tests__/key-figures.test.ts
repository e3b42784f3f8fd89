import { describe, expect, it } from 'vitest';
import { keyFigures, type FigureId } from '@/features/dashboard/utils/key-figures';
import { translate } from '@/lib/i18n/catalogue';
import type { TranslationKey } from '@/lib/i18n/keys';
import { makeSummary } from '@/testing/data-generators';
import type { DashboardSummary } from '@/types/ipc';

const t = (key: TranslationKey) => translate('en', key);

function figure(s: DashboardSummary | undefined, id: FigureId) {
  const found = keyFigures(s, t).find((f) => f.id === id)!;
  return [found.value, found.caption];
}

describe('keyFigures', () => {
  it.each([
    { name: 'no summary', s: undefined, id: 'active' as const, want: ['0s', 'No activity recorded'] },
    { name: 'no summary', s: undefined, id: 'focus' as const, want: ['—', 'No activity recorded'] },
    { name: 'no summary', s: undefined, id: 'topApp' as const, want: ['—', 'No data'] },
    { name: 'no summary', s: undefined, id: 'switching' as const, want: ['—', 'No activity recorded'] },
    {
      name: 'only idle time',
      s: makeSummary({ total_idle_seconds: 1200, productive_percentage: 100 }),
      id: 'active' as const,
      want: ['0s', '0% of tracked time'],
    },
    {
      name: 'only idle time',
      s: makeSummary({ total_idle_seconds: 1200, productive_percentage: 100 }),
      id: 'focus' as const,
      want: ['100%', 'Focus Work vs Active Time'],
    },
    {
      name: 'only idle time',
      s: makeSummary({ total_idle_seconds: 1200 }),
      id: 'switching' as const,
      want: ['—', 'No activity recorded'],
    },
    {
      name: 'ten minutes and four switches',
      s: makeSummary({ total_active_seconds: 600, context_switches_count: 4 }),
      id: 'switching' as const,
      want: ['4', 'Measuring (< 15m)'],
    },
    {
      name: 'fifteen minutes',
      s: makeSummary({ total_active_seconds: 900, context_switches_count: 4, context_switching_rate: 16 }),
      id: 'switching' as const,
      want: ['16/h', '4 • Balanced'],
    },
    {
      name: 'a long calm day',
      s: makeSummary({ total_active_seconds: 20000, context_switches_count: 30, context_switching_rate: 5.4 }),
      id: 'switching' as const,
      want: ['5.4/h', '30 • Deep flow'],
    },
    {
      name: 'idle break',
      s: makeSummary({ total_active_seconds: 3000, total_idle_seconds: 1000 }),
      id: 'idle' as const,
      want: ['16m', '16m AFK break'],
    },
    {
      name: 'active share',
      s: makeSummary({ total_active_seconds: 3000, total_idle_seconds: 1000 }),
      id: 'active' as const,
      want: ['50m', '75% of tracked time'],
    },
    {
      name: 'the top website is passed through untranslated',
      s: makeSummary({ top_websites: [{ domain: 'Other Websites', total_seconds: 3900, percentage: 12.5 }] }),
      id: 'topSite' as const,
      want: ['Other Websites', '1h 5m (12.5%)'],
    },
    {
      name: 'streak',
      s: makeSummary({ longest_core_work_streak_seconds: 2700 }),
      id: 'streak' as const,
      want: ['45m', 'continuous deep focus'],
    },
  ])('$name: $id', ({ s, id, want }) => {
    expect(figure(s, id)).toEqual(want);
  });
});
