// Where one interval lies on the 24-hour strip, in per cent of the strip's width.

export interface SliceInterval {
  start_time: number;
  end_time: number;
  duration_seconds: number;
}

export interface SliceBox {
  leftPct: number;
  widthPct: number;
}

// A slice is never narrower than this, so a one-second interval stays visible and hoverable.
export const minSliceWidthPct = 0.25;

// A stored end more than this past the recorded duration is drawn cut back to it: the end of a
// row can lag behind its counted seconds (a checkpointed row finalised late).
const endSlackSeconds = 5;

export function dayLengthMs(dayStartMs: number, dayEndMs: number): number {
  return Math.max(1, dayEndMs - dayStartMs);
}

// The slice of `interval` on the day that starts at `dayStartMs` and lasts `dayLength` ms, or
// null when no part of it falls inside the day.
export function sliceBox(interval: SliceInterval, dayStartMs: number, dayLength: number): SliceBox | null {
  const drawnEnd = Math.min(
    interval.end_time,
    interval.start_time + Math.max(interval.duration_seconds + endSlackSeconds, 1) * 1000,
  );
  const visibleStart = Math.max(interval.start_time, dayStartMs);
  const visibleEnd = Math.min(drawnEnd, dayStartMs + dayLength);
  if (!(visibleEnd > visibleStart)) return null;
  return {
    leftPct: ((visibleStart - dayStartMs) / dayLength) * 100,
    widthPct: Math.max(((visibleEnd - visibleStart) / dayLength) * 100, minSliceWidthPct),
  };
}
