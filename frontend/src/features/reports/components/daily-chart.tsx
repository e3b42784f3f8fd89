import { Award } from 'lucide-react';
import { memo, useCallback, useMemo, useState } from 'react';
import { ChartLegend } from '@/components/day-charts/chart-legend';
import { HoverCard } from '@/components/day-charts/hover-card';
import { chartCategories } from '@/components/day-charts/hourly-column';
import { CategoryIcon } from '@/components/ui/category-icon';
import type { DailyStat } from '@/types/ipc';
import { dayColumns, type DayColumn } from '@/features/reports/utils/daily-bars';
import { categoryColor } from '@/lib/categories';
import { dayType } from '@/lib/day-rules';
import { dayTypes } from '@/lib/day-type';
import { formatDurationShort } from '@/lib/format';
import { reportDayCard } from '@/lib/hover-placement';
import { useLanguage } from '@/lib/i18n/use-language';
import { useKeyboardPick } from '@/lib/use-keyboard-pick';

interface Hovered {
  column: DayColumn;
  anchor: Element;
}

const Column = memo(function Column({
  column,
  onEnter,
  onLeave,
}: {
  column: DayColumn;
  onEnter: (column: DayColumn, item: Element) => void;
  onLeave: () => void;
}) {
  const { t, translateCategory } = useLanguage();
  const type = dayType(column.day.categories);
  return (
    <div
      className="flex h-full min-w-0 flex-1 flex-col items-center justify-end gap-1"
      onPointerEnter={(event) => onEnter(column, event.currentTarget)}
      onPointerLeave={onLeave}
      data-testid="report-day-column"
      data-peak={column.isPeak}
    >
      <span className="flex h-4 items-center text-xs leading-none">
        {type ? (
          <span title={t(dayTypes[type].labelKey)}>{dayTypes[type].icon}</span>
        ) : column.isPeak ? (
          <span title={t('peakDay')} data-testid="report-peak-award">
            <Award className="h-3.5 w-3.5 animate-pulse text-amber-500" aria-label={t('peakDay')} />
          </span>
        ) : null}
      </span>
      <div className="flex h-40 w-full items-end justify-center">
        {column.heightPct === 0 ? (
          <div className="h-0.5 w-full max-w-8 rounded-full bg-slate-300/60 dark:bg-slate-700/60" />
        ) : (
          <div
            className={`flex w-full max-w-8 flex-col overflow-hidden rounded-t-md transition-[filter] hover:brightness-110 ${
              column.plain ? 'bg-blue-500' : ''
            } ${column.isPeak ? 'shadow-[0_0_12px_rgba(245,158,11,0.55)] ring-2 ring-amber-400' : ''}`}
            style={{ height: `${column.heightPct}%` }}
            data-testid="report-day-bar"
          >
            {column.segments.map((segment) => (
              <div
                key={segment.category}
                style={{ height: `${segment.sharePct}%`, backgroundColor: categoryColor(segment.category) }}
                title={`${translateCategory(segment.category)}: ${formatDurationShort(segment.seconds)}`}
              />
            ))}
          </div>
        )}
      </div>
    </div>
  );
});

export function DailyChart({ days, peakSeconds }: { days: DailyStat[]; peakSeconds: number }) {
  const { t } = useLanguage();
  const [hovered, setHovered] = useState<Hovered | null>(null);
  const onEnter = useCallback((column: DayColumn, item: Element) => {
    setHovered({ column, anchor: item });
  }, []);
  const onLeave = useCallback(() => setHovered(null), []);
  const columns = useMemo(() => dayColumns(days, peakSeconds), [days, peakSeconds]);
  const dense = days.length > 7;
  const keyboard = useKeyboardPick('[data-testid="report-day-column"]', (index, element) => {
    const picked = index === null ? undefined : columns[index];
    if (picked && element) onEnter(picked, element);
    else onLeave();
  });

  return (
    <section
      className="rounded-2xl border border-theme-border bg-theme-surface p-4 shadow-sm"
      data-testid="daily-chart"
    >
      <div className="mb-4 flex flex-wrap items-start justify-between gap-x-4 gap-y-2">
        <div>
          <h3 className="text-sm font-bold">{t('dailyActivityDistribution')}</h3>
          <p className="text-xs text-slate-500 dark:text-slate-400">{t('dailyDistributionSubtitle')}</p>
        </div>
        <ChartLegend withIcons />
      </div>
      <div
        className={`flex items-end rounded-sm border-b border-theme-border ${dense ? 'gap-0.5' : 'gap-3'}`}
        role="group"
        aria-label={t('dailyActivityDistribution')}
        data-testid="report-day-columns"
        {...keyboard}
      >
        {columns.map((column) => (
          <Column key={column.day.date_str} column={column} onEnter={onEnter} onLeave={onLeave} />
        ))}
      </div>
      <div className={`@container mt-1.5 flex ${dense ? 'gap-0.5' : 'gap-3'}`}>
        {columns.map((column, index) => (
          <div key={column.day.date_str} className="flex min-w-0 flex-1 flex-col items-center text-center">
            <DayDuration seconds={column.day.active_seconds} dense={dense} second={index % 2 === 1} />
            <span
              className={`truncate font-semibold ${dense ? 'text-[9px]' : 'text-xs'}`}
              data-testid="report-day-label"
            >
              {column.day.day_label}
            </span>
          </div>
        ))}
      </div>
      {hovered && (
        <HoverCard anchor={hovered.anchor} card={reportDayCard} testId="report-day-hover">
          <DayDetails column={hovered.column} />
        </HoverCard>
      )}
    </section>
  );
}

// A day's active time under its column. In a month's narrow columns the hours stand above the
// minutes, each level, instead of the whole duration on one line; where even that is wider than a
// column (a month on a small window), only every other day's time is shown.
function DayDuration({ seconds, dense, second }: { seconds: number; dense: boolean; second: boolean }) {
  const text = seconds > 0 ? formatDurationShort(seconds) : '—';
  const look = 'font-mono whitespace-nowrap text-slate-600 dark:text-slate-300';
  if (!dense) {
    return (
      <span className={`${look} text-[11px]`} data-testid="report-day-duration">
        {text}
      </span>
    );
  }
  return (
    <span
      className={`${look} flex h-6 flex-col items-center text-[9px] leading-3 ${second ? '@max-[40rem]:invisible' : ''}`}
      data-testid="report-day-duration"
    >
      {text.split(' ').map((part) => (
        <span key={part}>{part}</span>
      ))}
    </span>
  );
}

function DayDetails({ column }: { column: DayColumn }) {
  const { t, translateCategory } = useLanguage();
  const { day, isPeak } = column;
  const type = dayType(day.categories);
  const entries = chartCategories.filter((name) => (day.categories?.[name] ?? 0) > 0);
  const streak = day.longest_core_work_streak_seconds;
  return (
    <div className="flex flex-col gap-1.5">
      <div className="text-sm font-bold">{day.day_label}</div>
      {(isPeak || type) && (
        <div className="flex flex-wrap gap-1.5">
          {isPeak && (
            <span className="inline-flex items-center gap-1 rounded-full bg-amber-500/20 px-2 py-0.5 text-[11px] text-amber-300">
              <Award className="h-3 w-3" aria-hidden />
              {t('peakDay')}
            </span>
          )}
          {type && (
            <span className="rounded-full bg-white/10 px-2 py-0.5 text-[11px]">
              {dayTypes[type].icon} {t(dayTypes[type].labelKey)}
            </span>
          )}
        </div>
      )}
      <div className="text-lg font-bold">{formatDurationShort(day.active_seconds)}</div>
      {streak > 0 && (
        <div className="text-slate-300">
          {t('longestCoreWorkStreak')}: {formatDurationShort(streak)}
        </div>
      )}
      {entries.length === 0 ? (
        <div className="text-slate-400 italic">{t('noActivityRecorded')}</div>
      ) : (
        entries.map((name) => (
          <div key={name} className="flex items-center justify-between gap-2">
            <span className="flex min-w-0 items-center gap-1.5">
              <span className="h-2 w-2 shrink-0 rounded-full" style={{ backgroundColor: categoryColor(name) }} />
              <CategoryIcon category={name} className="h-3 w-3 shrink-0 text-slate-400" />
              <span className="truncate">{translateCategory(name)}</span>
            </span>
            <span className="shrink-0 font-mono text-slate-300">{formatDurationShort(day.categories[name])}</span>
          </div>
        ))
      )}
      {day.top_app && (
        <div className="truncate border-t border-white/10 pt-1 text-slate-300">
          {t('topApplication')}: {day.top_app}
        </div>
      )}
    </div>
  );
}
