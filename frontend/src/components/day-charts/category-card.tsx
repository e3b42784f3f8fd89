import { PieChart } from 'lucide-react';
import { memo, useMemo, useState } from 'react';
import {
  categoryShares,
  donutArcs,
  donutRadius,
  type CategoryShare,
  type CategoryTotal,
} from '@/components/day-charts/category-shares';
import { CategoryIcon } from '@/components/ui/category-icon';
import { categoryColor } from '@/lib/categories';
import { formatDurationShort } from '@/lib/format';
import { useLanguage } from '@/lib/i18n/use-language';

// A summary's category totals as a stacked bar, a donut and eight tiles, linked by one hovered
// category.
export function CategoryCard({ categories }: { categories: readonly CategoryTotal[] }) {
  const { t, translateCategory } = useLanguage();
  const [hovered, setHovered] = useState<string | null>(null);
  const { total, shares } = useMemo(() => categoryShares(categories), [categories]);
  const arcs = useMemo(() => donutArcs(shares), [shares]);
  const hoveredShare = shares.find((share) => share.category === hovered);
  const hoverProps = (category: string) => ({
    onPointerEnter: () => setHovered(category),
    onPointerLeave: () => setHovered(null),
  });

  return (
    <section
      className="rounded-2xl border border-theme-border bg-theme-surface p-4 shadow-sm [contain:layout_paint]"
      data-testid="category-card"
    >
      <div className="mb-4 flex flex-wrap items-start justify-between gap-3">
        <div className="flex items-center gap-2.5">
          <span className="flex h-8 w-8 items-center justify-center rounded-lg bg-indigo-500/15 text-indigo-600 dark:text-indigo-400">
            <PieChart className="h-4 w-4" aria-hidden />
          </span>
          <div>
            <h3 className="text-sm font-bold">{t('categoryDistributionTitle')}</h3>
            <p className="text-xs text-slate-500 dark:text-slate-400">{t('categoryDistributionSubtitle')}</p>
          </div>
        </div>
        {total > 0 && (
          <span className="font-mono text-xs text-slate-600 dark:text-slate-300" data-testid="category-total">
            {t('totalTrackedTime')}: {formatDurationShort(total)}
          </span>
        )}
      </div>

      {total === 0 ? (
        <p className="py-6 text-center text-sm text-slate-500">{t('noCategoriesRecorded')}</p>
      ) : (
        <>
          <div className="mb-5 flex h-2 w-full items-center overflow-visible rounded-full bg-slate-200 dark:bg-slate-800">
            {shares
              .filter((share) => share.seconds > 0)
              .map((share) => (
                <div
                  key={share.category}
                  className="h-full transition-[transform,filter] first:rounded-l-full last:rounded-r-full"
                  style={{
                    width: `${share.pct}%`,
                    backgroundColor: categoryColor(share.category),
                    transform: hovered === share.category ? 'scaleY(1.25)' : undefined,
                    filter: hovered === share.category ? 'brightness(1.15)' : undefined,
                  }}
                  title={`${translateCategory(share.category)}: ${formatDurationShort(share.seconds)} (${share.pct}%)`}
                  data-testid="category-bar-piece"
                  {...hoverProps(share.category)}
                />
              ))}
          </div>

          <div className="flex flex-col items-center gap-5 lg:flex-row lg:items-center">
            <div className="relative h-[150px] w-[150px] shrink-0">
              <svg viewBox="0 0 150 150" className="h-full w-full -rotate-90">
                <circle
                  cx="75"
                  cy="75"
                  r={donutRadius}
                  fill="none"
                  strokeWidth="18"
                  className="stroke-slate-200 dark:stroke-slate-800"
                />
                {arcs.map((arc) => (
                  <circle
                    key={arc.category}
                    cx="75"
                    cy="75"
                    r={donutRadius}
                    fill="none"
                    stroke={categoryColor(arc.category)}
                    strokeWidth={hovered === arc.category ? 20 : 18}
                    strokeDasharray={arc.dashArray}
                    strokeDashoffset={arc.dashOffset}
                    opacity={hovered === null || hovered === arc.category ? 1 : 0.4}
                    className="transition-[stroke-width,opacity] duration-200"
                    data-testid="donut-arc"
                    {...hoverProps(arc.category)}
                  />
                ))}
              </svg>
              <div className="pointer-events-none absolute inset-0 flex flex-col items-center justify-center px-6 text-center">
                {hoveredShare ? (
                  <>
                    <span
                      className="max-w-full truncate text-[10px] font-semibold tracking-wide uppercase"
                      style={{ color: categoryColor(hoveredShare.category) }}
                    >
                      {translateCategory(hoveredShare.category)}
                    </span>
                    <span className="text-base font-bold">{formatDurationShort(hoveredShare.seconds)}</span>
                    <span className="text-[11px] text-slate-500">{hoveredShare.pct}%</span>
                  </>
                ) : (
                  <>
                    <span className="text-[10px] text-slate-500">{t('totalTrackedTime')}</span>
                    <span className="text-base font-bold" data-testid="donut-total">
                      {formatDurationShort(total)}
                    </span>
                    <span className="text-[10px] text-slate-500">{t('eightCategories')}</span>
                  </>
                )}
              </div>
            </div>

            <div className="grid w-full min-w-0 flex-1 grid-cols-[repeat(auto-fill,minmax(9rem,1fr))] gap-2">
              {shares.map((share) => (
                <CategoryTile
                  key={share.category}
                  share={share}
                  active={hovered === share.category}
                  onHover={setHovered}
                />
              ))}
            </div>
          </div>
        </>
      )}
    </section>
  );
}

// One category's tile. A hover redraws only the tiles whose highlight changes.
const CategoryTile = memo(function CategoryTile({
  share,
  active,
  onHover,
}: {
  share: CategoryShare;
  active: boolean;
  onHover: (category: string | null) => void;
}) {
  const { translateCategory } = useLanguage();
  const color = categoryColor(share.category);
  return (
    <div
      className={`flex min-w-0 flex-col gap-1 rounded-xl border p-2.5 transition-colors ${
        active ? 'border-theme-accent-border bg-theme-accent-subtle' : 'border-theme-border'
      } ${share.seconds === 0 && !active ? 'border-dashed' : ''}`}
      data-testid="category-tile"
      data-category={share.category}
      onPointerEnter={() => onHover(share.category)}
      onPointerLeave={() => onHover(null)}
    >
      <div className="flex min-w-0 items-start gap-1.5" title={translateCategory(share.category)}>
        <span className="h-2.5 w-2.5 shrink-0 rounded-sm" style={{ backgroundColor: color }} />
        <CategoryIcon category={share.category} className="h-3 w-3 shrink-0 text-slate-500" />
        <span className="min-w-0 text-[11px] leading-snug font-medium break-words">
          {translateCategory(share.category)}
        </span>
      </div>
      <span className="text-sm font-bold tabular-nums">{formatDurationShort(share.seconds)}</span>
      <div className="flex items-center gap-1.5">
        <span className="w-10 shrink-0 text-[11px] text-slate-500 tabular-nums" data-testid="category-tile-pct">
          {share.pct}%
        </span>
        <span className="h-1 w-10 overflow-hidden rounded-full bg-slate-200 dark:bg-slate-800">
          <span className="block h-full rounded-full" style={{ width: `${share.pct}%`, backgroundColor: color }} />
        </span>
      </div>
    </div>
  );
});
