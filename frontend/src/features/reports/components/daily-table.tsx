import { Flame } from 'lucide-react';
import { DayTypeBadge } from '@/components/ui/day-type-badge';
import { activeDayCount } from '@/features/reports/utils/daily-bars';
import type { DailyStat } from '@/types/ipc';
import { dayType, hasSwitchRate, productivePercentage } from '@/lib/day-rules';
import { formatDurationShort } from '@/lib/format';
import { useLanguage } from '@/lib/i18n/use-language';

function focusColour(percent: number): string {
  if (percent >= 80) return 'bg-emerald-500';
  if (percent >= 60) return 'bg-indigo-500';
  return 'bg-amber-500';
}

function DayRow({ day }: { day: DailyStat }) {
  const { t } = useLanguage();
  const type = dayType(day.categories);
  const focus = productivePercentage(day.categories, day.active_seconds);
  const cell = 'px-2 py-2 whitespace-nowrap';
  // Names and badges wrap, so that the eight columns fit the window's default width.
  const wrapped = 'px-2 py-2';
  return (
    <tr className="border-t border-theme-border text-xs" data-testid="report-table-row">
      <td className={wrapped} data-label={t('dateCol')}>
        <span>
          <span className="font-semibold whitespace-nowrap">{day.day_label}</span>{' '}
          <span className="text-[11px] whitespace-nowrap text-slate-500">({day.date_str})</span>
        </span>
      </td>
      <td className={`${cell} font-mono`} data-label={t('activeTimeCol')}>
        {formatDurationShort(day.active_seconds)}
      </td>
      <td className={`${cell} font-mono`} data-label={t('longestStreakCol')}>
        {day.longest_core_work_streak_seconds > 0 ? (
          <span className="inline-flex items-center gap-1">
            <Flame className="h-3.5 w-3.5 text-rose-500" aria-hidden />
            {formatDurationShort(day.longest_core_work_streak_seconds)}
          </span>
        ) : (
          '—'
        )}
      </td>
      <td className={`${cell} font-mono`} data-label={t('awayIdleTime')}>
        {day.idle_seconds > 0 ? formatDurationShort(day.idle_seconds) : '—'}
      </td>
      <td className={`${cell} font-mono`} data-label={t('contextSwitching')}>
        {hasSwitchRate(day.active_seconds)
          ? `${day.context_switching_rate}/h (${day.context_switches_count})`
          : day.context_switches_count > 0
            ? day.context_switches_count
            : '—'}
      </td>
      <td className={`${wrapped} max-w-40`} data-label={t('topAppCol')}>
        {day.top_app ? (
          <span className="inline-block max-w-full rounded-md bg-slate-500/10 px-2 py-0.5 text-xs break-words">
            {day.top_app}
          </span>
        ) : (
          <span className="text-xs text-slate-400">{t('noActivityRecorded')}</span>
        )}
      </td>
      <td className={cell} data-label={t('focusScore')}>
        {day.active_seconds > 0 ? (
          <span className="inline-flex items-center gap-2 font-mono text-xs">
            {focus}%
            <span className="h-1.5 w-12 overflow-hidden rounded-full bg-slate-200 dark:bg-slate-800">
              <span className={`block h-full ${focusColour(focus)}`} style={{ width: `${focus}%` }} />
            </span>
          </span>
        ) : (
          '—'
        )}
      </td>
      <td className={wrapped} data-label={t('dayTypeCol')}>
        {type ? <DayTypeBadge dayType={type} /> : '—'}
      </td>
    </tr>
  );
}

export function DailyTable({ days }: { days: DailyStat[] }) {
  const { t } = useLanguage();
  const head =
    'px-2 py-2 text-left align-bottom text-[10px] leading-4 font-semibold tracking-wide text-slate-500 uppercase dark:text-slate-400';
  return (
    <section
      className="rounded-2xl border border-theme-border bg-theme-surface p-4 shadow-sm"
      data-testid="report-table"
    >
      <div className="mb-3 flex items-center justify-between gap-2">
        <h3 className="text-sm font-bold">{t('dailyDetails')}</h3>
        <span className="font-mono text-xs text-slate-500" data-testid="report-active-days">
          {activeDayCount(days)} {t('activeDays')}
        </span>
      </div>
      <div className="@container overflow-x-auto" role="region" aria-label={t('dailyDetails')} tabIndex={0}>
        <table className="stack-table w-full border-collapse">
          <thead>
            <tr>
              {(
                [
                  'dateCol',
                  'activeTimeCol',
                  'longestStreakCol',
                  'awayIdleTime',
                  'contextSwitching',
                  'topAppCol',
                  'focusScore',
                  'dayTypeCol',
                ] as const
              ).map((key) => (
                <th key={key} className={head}>
                  {t(key)}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {days.map((day) => (
              <DayRow key={day.date_str} day={day} />
            ))}
          </tbody>
        </table>
      </div>
    </section>
  );
}
