import { useCallback, useMemo, useState } from 'react';
import { ChartLegend } from '@/components/day-charts/chart-legend';
import { HoverCard } from '@/components/day-charts/hover-card';
import {
  currentViewport,
  kTimelineCard,
  placeHoverCard,
  type CardPosition,
} from '@/components/day-charts/hover-placement';
import { dayLengthMs } from '@/components/day-charts/slice-geometry';
import { TrackSlice } from '@/components/day-charts/track-slice';
import { formatDurationShort, formatTimeOfDay } from '@/lib/format';
import { useLanguage } from '@/lib/i18n/use-language';
import type { ActivityInterval } from '@/types/ipc';

const kHourMarks = ['00:00', '03:00', '06:00', '09:00', '12:00', '15:00', '18:00', '21:00', '24:00'];

interface Hovered {
  interval: ActivityInterval;
  position: CardPosition;
}

// Every interval of the day on a 24-hour strip, with a hover card per slice.
export function DayTimeline({
  intervals,
  dayStartMs,
  dayEndMs,
}: {
  intervals: ActivityInterval[];
  dayStartMs: number;
  dayEndMs: number;
}) {
  const { t } = useLanguage();
  const [hovered, setHovered] = useState<Hovered | null>(null);
  const onEnter = useCallback((interval: ActivityInterval, box: DOMRect) => {
    setHovered({ interval, position: placeHoverCard(box, kTimelineCard, currentViewport()) });
  }, []);
  const onLeave = useCallback(() => setHovered(null), []);

  // Built once per day and list, so moving the pointer redraws only the hover card.
  const slices = useMemo(() => {
    const dayLength = dayLengthMs(dayStartMs, dayEndMs);
    return intervals.map((interval, index) => (
      <TrackSlice
        key={interval.id ?? `at-${index}`}
        interval={interval}
        dayStartMs={dayStartMs}
        dayLength={dayLength}
        onEnter={onEnter}
        onLeave={onLeave}
      />
    ));
  }, [intervals, dayStartMs, dayEndMs, onEnter, onLeave]);

  return (
    <section
      className="rounded-2xl border border-theme-border bg-theme-surface p-4 shadow-sm"
      data-testid="day-timeline"
    >
      <div className="mb-3 flex flex-wrap items-start justify-between gap-x-4 gap-y-2">
        <div>
          <h3 className="text-sm font-bold">{t('timelineTitle')}</h3>
          <p className="text-xs text-slate-500 dark:text-slate-400">{t('timelineSubtitle')}</p>
        </div>
        <ChartLegend>
          <li className="flex items-center gap-1">
            <span className="h-2.5 w-2.5 rounded-sm bg-gray-400" />
            {t('statusAway')}
          </li>
        </ChartLegend>
      </div>
      <div className="relative h-6 w-full overflow-hidden rounded-md border border-theme-border bg-slate-100 dark:bg-slate-950">
        {intervals.length === 0 ? (
          <div className="flex h-full items-center justify-center text-[11px] text-slate-500">
            {t('noActivityTimeline')}
          </div>
        ) : (
          slices
        )}
      </div>
      <div className="mt-1.5 flex justify-between font-mono text-[10px] text-slate-500 dark:text-slate-400">
        {kHourMarks.map((mark) => (
          <span key={mark}>{mark}</span>
        ))}
      </div>
      {hovered && (
        <HoverCard position={hovered.position} width={kTimelineCard.width} testId="timeline-hover">
          <SliceDetails interval={hovered.interval} />
        </HoverCard>
      )}
    </section>
  );
}

function SliceDetails({ interval }: { interval: ActivityInterval }) {
  const { t } = useLanguage();
  return (
    <div className="flex flex-col gap-1">
      <div className="flex items-center justify-between gap-2">
        <span className="truncate font-semibold" data-testid="hover-app">
          {interval.is_idle ? t('awayIdle') : interval.app_name}
        </span>
        <span className="shrink-0 font-mono text-slate-300">{formatDurationShort(interval.duration_seconds)}</span>
      </div>
      <div className="line-clamp-2 break-words text-slate-300" data-testid="hover-title">
        {interval.window_title || t('noWindowTitle')}
      </div>
      {interval.site_domain && (
        <div className="truncate text-sky-300">
          {t('hoverDomainLabel')}: {interval.site_domain}
        </div>
      )}
      <div className="font-mono text-[11px] text-slate-400">
        {formatTimeOfDay(interval.start_time)} → {formatTimeOfDay(interval.end_time)}
      </div>
    </div>
  );
}
