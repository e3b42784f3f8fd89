import { useCallback, useMemo, useState } from 'react';
import { ChartLegend } from '@/components/day-charts/chart-legend';
import { HoverCard } from '@/components/day-charts/hover-card';
import { HourlyBarColumn } from '@/components/day-charts/hourly-bar-column';
import { hourColumn, hourRangeLabel, type HourColumn } from '@/components/day-charts/hourly-column';
import { categoryColor } from '@/lib/categories';
import { formatDurationShort } from '@/lib/format';
import { hourlyCard } from '@/lib/hover-placement';
import { useLanguage } from '@/lib/i18n/use-language';
import { useKeyboardPick } from '@/lib/use-keyboard-pick';
import type { HourlyStat } from '@/types/ipc';

interface Hovered {
  entry: HourlyStat;
  column: HourColumn;
  anchor: Element;
}

const two = (n: number) => String(n).padStart(2, '0');

// Active seconds of each local hour, stacked by category, against a one-hour cap.
export function HourlyChart({ hourly }: { hourly: HourlyStat[] }) {
  const { t, translateCategory } = useLanguage();
  const [hovered, setHovered] = useState<Hovered | null>(null);
  const onEnter = useCallback((entry: HourlyStat, column: HourColumn, item: Element) => {
    setHovered({ entry, column, anchor: item });
  }, []);
  const onLeave = useCallback(() => setHovered(null), []);

  // Each hour's bar and segments, worked out once per summary.
  const columns = useMemo(() => hourly.map((entry) => ({ entry, column: hourColumn(entry) })), [hourly]);
  const keyboard = useKeyboardPick('[data-testid="hour-column"]', (index, element) => {
    const picked = index === null ? undefined : columns[index];
    if (picked && element) onEnter(picked.entry, picked.column, element);
    else onLeave();
  });
  const bars = useMemo(
    () =>
      columns.map(({ entry, column }) => (
        <HourlyBarColumn
          key={entry.hour}
          entry={entry}
          column={column}
          onEnter={onEnter}
          onLeave={onLeave}
          labelOf={translateCategory}
        />
      )),
    [columns, onEnter, onLeave, translateCategory],
  );

  return (
    <section
      className="rounded-2xl border border-theme-border bg-theme-surface p-4 shadow-sm"
      data-testid="hourly-chart"
    >
      <div className="mb-4 flex flex-wrap items-start justify-between gap-x-4 gap-y-2">
        <div>
          <h3 className="text-sm font-bold">{t('hourlyDistribution')}</h3>
          <p className="text-xs text-slate-500 dark:text-slate-400">{t('hourlySubtitle')}</p>
        </div>
        <ChartLegend withIcons />
      </div>
      <div
        className="flex h-32 items-end gap-1 rounded-sm border-b border-theme-border"
        role="group"
        aria-label={t('hourlyDistribution')}
        data-testid="hourly-bars"
        {...keyboard}
      >
        {bars}
      </div>
      <div className="mt-1 flex gap-1">
        {hourly.map((entry) => (
          <span
            key={entry.hour}
            className="min-w-0 flex-1 text-center font-mono text-[9px] text-slate-500 dark:text-slate-400"
          >
            {two(entry.hour)}
          </span>
        ))}
      </div>
      {hovered && (
        <HoverCard anchor={hovered.anchor} card={hourlyCard} testId="hourly-hover">
          <HourDetails entry={hovered.entry} column={hovered.column} />
        </HoverCard>
      )}
    </section>
  );
}

function HourDetails({ entry, column }: { entry: HourlyStat; column: HourColumn }) {
  const { t, translateCategory } = useLanguage();
  const { segments } = column;
  return (
    <div className="flex flex-col gap-1.5">
      <div className="flex items-center justify-between gap-2 font-semibold">
        <span className="font-mono">{hourRangeLabel(entry.hour)}</span>
        <span className="font-mono text-slate-300">{formatDurationShort(entry.active_seconds)}</span>
      </div>
      {segments.length === 0 ? (
        <div className="text-slate-400 italic">{t('noActiveTimeHour')}</div>
      ) : (
        segments.map((segment) => (
          <div key={segment.category} className="flex items-center justify-between gap-2">
            <span className="flex min-w-0 items-center gap-1.5">
              <span
                className="h-2 w-2 shrink-0 rounded-sm"
                style={{ backgroundColor: categoryColor(segment.category) }}
              />
              <span className="truncate">{translateCategory(segment.category)}</span>
            </span>
            <span className="shrink-0 font-mono text-slate-300">{formatDurationShort(segment.seconds)}</span>
          </div>
        ))
      )}
    </div>
  );
}
