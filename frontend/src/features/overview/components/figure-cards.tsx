import { Award, CalendarDays, Clock, Flame, ShieldCheck, type LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import { formatDossierDuration } from '@/features/overview/figures';
import { card } from '@/features/overview/components/tints';
import { formatDurationShort } from '@/lib/format';
import { useLanguage } from '@/lib/i18n/use-language';
import type { LifetimeOverview } from '@/types/ipc';

function Figure(props: { icon: LucideIcon; label: string; value: string; testId: string; children: ReactNode }) {
  const Icon = props.icon;
  return (
    <div className={card} data-testid={props.testId}>
      <div className="flex items-start gap-2 text-xs leading-5 font-semibold tracking-wide text-slate-500 uppercase dark:text-slate-400">
        <Icon className="mt-0.5 h-4 w-4 shrink-0 text-theme-accent" aria-hidden />
        <span>{props.label}</span>
      </div>
      <div className="mt-2 text-2xl font-bold break-words" data-testid={`${props.testId}-value`}>
        {props.value}
      </div>
      <div className="mt-1 text-xs leading-snug break-words text-slate-500 dark:text-slate-400">{props.children}</div>
    </div>
  );
}

// The four lifetime figures.
export function FigureCards({ overview }: { overview: LifetimeOverview }) {
  const { t } = useLanguage();
  return (
    <div className="grid grid-cols-2 gap-4 xl:grid-cols-4">
      <Figure
        icon={Clock}
        label={t('totalActiveTracked')}
        value={formatDossierDuration(overview.total_active_seconds)}
        testId="figure-active"
      >
        {overview.total_days_tracked} {t('activeDays')}
      </Figure>
      <Figure
        icon={CalendarDays}
        label={t('totalDaysTracked')}
        value={String(overview.total_days_tracked)}
        testId="figure-days"
      >
        <span className="inline-flex items-center gap-1 text-emerald-600 dark:text-emerald-400">
          <ShieldCheck className="h-3 w-3 shrink-0" aria-hidden />
          {t('localSqliteBadge')}
        </span>
      </Figure>
      <Figure
        icon={Flame}
        label={t('allTimeBestStreak')}
        value={formatDurationShort(overview.all_time_longest_streak_seconds)}
        testId="figure-streak"
      >
        {t('allTimeLongestFocusSession')}
      </Figure>
      <Figure icon={Award} label={t('peakProductivityDay')} value={overview.peak_day_date ?? '—'} testId="figure-peak">
        {formatDossierDuration(overview.peak_day_active_seconds)}
      </Figure>
    </div>
  );
}
