// The category card's numbers: the eight shown categories' seconds, their one-decimal shares of
// the total, and the donut's dash pattern per category.

export interface CategoryTotal {
  category: string;
  total_seconds: number;
}

export const cardCategories = [
  'Core Work',
  'AI & LLMs',
  'Research & Reading',
  'Communication',
  'Leisure & Social',
  'Gaming',
  'Other',
  'Idle',
] as const;

export interface CategoryShare {
  category: string;
  seconds: number;
  // Per cent with one decimal.
  pct: number;
}

export interface CategoryShares {
  total: number;
  shares: CategoryShare[];
}

// Every card category in order, those without seconds included; names outside the eight are
// neither shown nor counted.
export function categoryShares(stats: readonly CategoryTotal[]): CategoryShares {
  const seconds = cardCategories.map((name) => stats.find((stat) => stat.category === name)?.total_seconds ?? 0);
  const total = seconds.reduce((sum, s) => sum + s, 0);
  return {
    total,
    shares: cardCategories.map((category, i) => ({
      category,
      seconds: seconds[i],
      pct: total > 0 ? Math.round((seconds[i] / total) * 1000) / 10 : 0,
    })),
  };
}

export const donutRadius = 66;
export const donutCircumference = 2 * Math.PI * donutRadius;

export interface DonutArc {
  category: string;
  // stroke-dasharray and stroke-dashoffset of the category's circle.
  dashArray: string;
  dashOffset: number;
}

// One arc per category with seconds, laid end to end clockwise from where the circle starts.
export function donutArcs(shares: readonly CategoryShare[]): DonutArc[] {
  let before = 0;
  const arcs: DonutArc[] = [];
  for (const share of shares) {
    if (!(share.seconds > 0)) continue;
    const length = (share.pct / 100) * donutCircumference;
    arcs.push({
      category: share.category,
      dashArray: `${length} ${donutCircumference}`,
      dashOffset: -(before / 100) * donutCircumference,
    });
    before += share.pct;
  }
  return arcs;
}
