import { PieChart } from 'lucide-react';
import { dayShare, spectrumRows } from '@/features/overview/figures';
import { card, spectrumBar } from '@/features/overview/components/tints';
import { useLanguage } from '@/lib/i18n/use-language';
import type { DayTypeCounts } from '@/types/ipc';

// How the counted days split over the six day types, one bar each.
export function DayTypeSpectrum({ counts }: { counts: DayTypeCounts }) {
  const { t } = useLanguage();
  return (
    <section className={card} data-testid="day-type-spectrum">
      <header className="mb-4 flex items-center justify-between gap-3">
        <h3 className="flex min-w-0 items-center gap-2 font-semibold">
          <PieChart className="h-4 w-4 shrink-0 text-theme-accent" aria-hidden />
          {t('dayTypeDistribution')}
        </h3>
        <span className="shrink-0 text-xs text-slate-500 dark:text-slate-400">
          {counts.total_days} {t('daysUnit')}
        </span>
      </header>
      <ul className="space-y-3">
        {spectrumRows.map((row) => {
          const count = counts[row.field];
          const share = dayShare(count, counts.total_days);
          return (
            <li key={row.field} data-testid={`spectrum-${row.field}`}>
              <div className="mb-1 flex items-start justify-between gap-2 text-sm">
                <span className="flex min-w-0 items-start gap-2">
                  <span aria-hidden>{row.icon}</span>
                  <span className="min-w-0 break-words">{t(row.labelKey)}</span>
                </span>
                <span
                  className="shrink-0 pt-0.5 text-xs text-slate-600 tabular-nums dark:text-slate-300"
                  data-testid="spectrum-count"
                >
                  {count} {t('daysUnit')} ({share}%)
                </span>
              </div>
              <div className="h-2 overflow-hidden rounded-full bg-slate-500/15">
                <div
                  className={`h-full rounded-full ${spectrumBar[row.colour]}`}
                  style={{ width: `${Math.min(100, share)}%` }}
                />
              </div>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
