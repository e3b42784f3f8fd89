import { memo } from 'react';
import { sliceBox } from '@/components/day-charts/slice-geometry';
import { categoryColor } from '@/lib/categories';
import type { ActivityInterval } from '@/types/ipc';

export interface TrackSliceProps {
  interval: ActivityInterval;
  dayStartMs: number;
  dayLength: number;
  onEnter: (interval: ActivityInterval, box: DOMRect) => void;
  onLeave: () => void;
}

// One interval on the day strip; redrawn only when its own inputs change.
export const TrackSlice = memo(function TrackSlice({
  interval,
  dayStartMs,
  dayLength,
  onEnter,
  onLeave,
}: TrackSliceProps) {
  const box = sliceBox(interval, dayStartMs, dayLength);
  if (!box) return null;
  return (
    <div
      className="absolute inset-y-0 opacity-90 transition-[opacity,filter] duration-100 hover:opacity-100 hover:brightness-110"
      style={{
        left: `${box.leftPct}%`,
        width: `${box.widthPct}%`,
        backgroundColor: categoryColor(interval.category),
      }}
      onPointerEnter={(event) => onEnter(interval, event.currentTarget.getBoundingClientRect())}
      onPointerLeave={onLeave}
      data-testid="track-slice"
    />
  );
});
