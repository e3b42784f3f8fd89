import { memo, useCallback, useMemo, useState, type PointerEvent } from 'react';
import { ChartLegend } from '@/components/day-charts/chart-legend';
import { HoverCard } from '@/components/day-charts/hover-card';
import { dayLengthMs, sliceBox, type SliceBox } from '@/components/day-charts/slice-geometry';
import { categoryColor } from '@/lib/categories';
import { formatDurationShort, formatTimeOfDay } from '@/lib/format';
import { timelineCard } from '@/lib/hover-placement';
import { useLanguage } from '@/lib/i18n/use-language';
import { useKeyboardPick } from '@/lib/use-keyboard-pick';
import type { ActivityInterval } from '@/types/ipc';

const hourMarks = ['00:00', '03:00', '06:00', '09:00', '12:00', '15:00', '18:00', '21:00', '24:00'];

interface Slice {
  interval: ActivityInterval;
  box: SliceBox;
  color: string;
}

interface Hovered {
  slice: Slice;
  anchor: Element;
}

// The slice of each interval, kept by the interval's object with the day it was drawn for: a
// refreshed list keeps the objects of unchanged intervals, so their slices stay the same and their
// bars do not redraw.
const drawn = new WeakMap<ActivityInterval, { dayStartMs: number; dayEndMs: number; slice: Slice | null }>();

function sliceOf(interval: ActivityInterval, dayStartMs: number, dayEndMs: number): Slice | null {
  const known = drawn.get(interval);
  if (known?.dayStartMs === dayStartMs && known.dayEndMs === dayEndMs) return known.slice;
  const box = sliceBox(interval, dayStartMs, dayLengthMs(dayStartMs, dayEndMs));
  const slice = box ? { interval, box, color: categoryColor(interval.category) } : null;
  drawn.set(interval, { dayStartMs, dayEndMs, slice });
  return slice;
}

// The slices drawn for a day, made anew only for intervals not drawn before.
function daySlices(intervals: readonly ActivityInterval[], dayStartMs: number, dayEndMs: number): Slice[] {
  const slices: Slice[] = [];
  for (const interval of intervals) {
    const slice = sliceOf(interval, dayStartMs, dayEndMs);
    if (slice) slices.push(slice);
  }
  return slices;
}

// Every interval of the day on a 24-hour strip, with one hover card for the slice under the
// pointer. The strip is drawn once per day and list; a hover redraws only the card and one
// highlight over the hovered slice.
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
  const slices = useMemo(() => daySlices(intervals, dayStartMs, dayEndMs), [intervals, dayStartMs, dayEndMs]);
  const onHover = useCallback((slice: Slice | null, element: Element | null) => {
    if (!slice || !element) {
      setHovered(null);
      return;
    }
    setHovered((current) => (current?.slice === slice ? current : { slice, anchor: element }));
  }, []);
  const keyboard = useKeyboardPick('[data-slice]', (index, element) =>
    onHover(index === null ? null : (slices[index] ?? null), element),
  );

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
      <div
        className="relative h-6 w-full overflow-hidden rounded-md border border-theme-border bg-slate-100 dark:bg-slate-950"
        role="group"
        aria-label={t('timelineTitle')}
        data-testid="timeline-strip"
        {...keyboard}
      >
        {intervals.length === 0 ? (
          <div className="flex h-full items-center justify-center text-[11px] text-slate-500">
            {t('noActivityTimeline')}
          </div>
        ) : (
          <SliceStrip slices={slices} onHover={onHover} />
        )}
        {hovered && (
          <div
            className="pointer-events-none absolute inset-y-0 brightness-110"
            style={{
              left: `${hovered.slice.box.leftPct}%`,
              width: `${hovered.slice.box.widthPct}%`,
              backgroundColor: hovered.slice.color,
            }}
            data-testid="track-slice-highlight"
          />
        )}
      </div>
      <div className="mt-1.5 flex justify-between font-mono text-[10px] text-slate-500 dark:text-slate-400">
        {hourMarks.map((mark) => (
          <span key={mark}>{mark}</span>
        ))}
      </div>
      {hovered && (
        <HoverCard anchor={hovered.anchor} card={timelineCard} testId="timeline-hover">
          <SliceDetails interval={hovered.slice.interval} />
        </HoverCard>
      )}
    </section>
  );
}

// The slices at 90 % of their colour, with one pointer handler for the whole strip: the slice
// under the pointer is the one the browser hit, found by its index. The strip is a layer of its
// own, so a hover frame paints the highlight and the card, not thousands of slices again.
const SliceStrip = memo(function SliceStrip({
  slices,
  onHover,
}: {
  slices: Slice[];
  onHover: (slice: Slice | null, element: Element | null) => void;
}) {
  const onPointerOver = (event: PointerEvent<HTMLDivElement>) => {
    const element = (event.target as Element).closest('[data-slice]');
    const index = Number(element?.getAttribute('data-slice'));
    onHover(element && slices[index] ? slices[index] : null, element);
  };
  return (
    <div
      className="absolute inset-0 [contain:strict] will-change-transform"
      onPointerOver={onPointerOver}
      onPointerLeave={() => onHover(null, null)}
    >
      {slices.map((slice, index) => (
        <SliceBar key={slice.interval.id ?? `at-${index}`} slice={slice} index={index} />
      ))}
    </div>
  );
});

// One bar; it redraws only when its slice or place changed.
const SliceBar = memo(function SliceBar({ slice, index }: { slice: Slice; index: number }) {
  return (
    <div
      className="absolute inset-y-0"
      style={{
        left: `${slice.box.leftPct}%`,
        width: `${slice.box.widthPct}%`,
        backgroundColor: `color-mix(in srgb, ${slice.color} 90%, transparent)`,
      }}
      data-slice={index}
      data-testid="track-slice"
    />
  );
});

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
