import { memo } from 'react';
import type { HourColumn } from '@/components/day-charts/hourly-column';
import { categoryColor } from '@/lib/categories';
import { formatDurationShort } from '@/lib/format';
import type { HourlyStat } from '@/types/ipc';

export interface HourlyBarColumnProps {
  entry: HourlyStat;
  column: HourColumn;
  onEnter: (entry: HourlyStat, column: HourColumn, item: Element) => void;
  onLeave: () => void;
  labelOf: (category: string) => string;
}

// One hour of the chart: a bar against the one-hour cap, stacked by category.
export const HourlyBarColumn = memo(function HourlyBarColumn({
  entry,
  column,
  onEnter,
  onLeave,
  labelOf,
}: HourlyBarColumnProps) {
  return (
    <div
      className="group flex h-full min-w-0 flex-1 flex-col items-center justify-end"
      onPointerEnter={(event) => onEnter(entry, column, event.currentTarget)}
      onPointerLeave={onLeave}
      data-testid="hour-column"
      data-hour={entry.hour}
    >
      {column.heightPct === 0 ? (
        <div className="h-0.5 w-full max-w-3.5 rounded-full bg-slate-300/50 dark:bg-slate-700/60" />
      ) : (
        <div
          className={`flex w-full max-w-3.5 flex-col overflow-hidden rounded-t-[3px] transition-[filter] group-hover:brightness-110 ${
            column.plain ? 'bg-blue-500' : ''
          }`}
          style={{ height: `${column.heightPct}%` }}
          data-testid="hour-bar"
          data-height={column.heightPct.toFixed(2)}
        >
          {column.segments.map((segment) => (
            <div
              key={segment.category}
              style={{ height: `${segment.sharePct}%`, backgroundColor: categoryColor(segment.category) }}
              title={`${labelOf(segment.category)}: ${formatDurationShort(segment.seconds)}`}
              data-testid="hour-segment"
              data-category={segment.category}
            />
          ))}
        </div>
      )}
    </div>
  );
});
