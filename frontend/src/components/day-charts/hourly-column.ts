// How one hour of the hourly chart is drawn: the bar's height against the one-hour cap and its
// stacked category segments.

export interface HourEntry {
  hour: number;
  active_seconds: number;
  categories?: Record<string, number> | null;
}

export interface HourSegment {
  category: string;
  seconds: number;
  // Share of the bar's own height, in per cent.
  sharePct: number;
}

export interface HourColumn {
  // Bar height in per cent of the chart; 0 draws only the placeholder line.
  heightPct: number;
  segments: HourSegment[];
  // Active time with no segment of a charted category: one plain bar.
  plain: boolean;
}

export const hourCapSeconds = 3600;
const minBarPct = 5;

// The categories that get a segment, from the top of the bar down.
export const chartCategories = [
  'Core Work',
  'AI & LLMs',
  'Research & Reading',
  'Communication',
  'Leisure & Social',
  'Gaming',
  'Other',
] as const;

// A bar's height for `seconds` against `scale`: at least 5 % once there is anything, at most full.
export function barHeightPct(seconds: number, scale: number): number {
  if (!(seconds > 0)) return 0;
  return Math.min(100, Math.max(minBarPct, (seconds / scale) * 100));
}

// The charted categories present in `categories`, each with its share of their sum (or of
// `fallbackTotal` when they sum to nothing). Other names count toward the bar, not a segment.
export function stackSegments(
  categories: Record<string, number> | null | undefined,
  fallbackTotal: number,
): HourSegment[] {
  const present = chartCategories
    .filter((name) => (categories?.[name] ?? 0) > 0)
    .map((name) => ({
      category: name,
      seconds: categories![name],
    }));
  const sum = present.reduce((total, segment) => total + segment.seconds, 0);
  const base = sum || fallbackTotal || 1;
  return present.map((segment) => ({ ...segment, sharePct: (segment.seconds / base) * 100 }));
}

export function hourColumn(entry: HourEntry): HourColumn {
  const active = Math.min(entry.active_seconds, hourCapSeconds);
  const segments = stackSegments(entry.categories, active);
  return {
    heightPct: barHeightPct(active, hourCapSeconds),
    segments,
    plain: active > 0 && segments.length === 0,
  };
}

// "09:00 – 10:00"; the last hour runs to "00:00".
export function hourRangeLabel(hour: number): string {
  const two = (n: number) => String(n).padStart(2, '0');
  return `${two(hour)}:00 – ${two((hour + 1) % 24)}:00`;
}
