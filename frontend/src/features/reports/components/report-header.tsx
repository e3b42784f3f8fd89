import { BarChart3, ChevronLeft, ChevronRight, Loader2 } from 'lucide-react';
import { periodTitle, type Period, type PeriodWindow } from '@/features/reports/utils/period-window';
import { useLanguage } from '@/lib/i18n/use-language';

const button =
  'flex h-9 items-center justify-center rounded-lg border border-theme-border bg-theme-surface px-2.5 text-sm font-medium text-slate-700 hover:bg-slate-500/10 disabled:cursor-not-allowed disabled:opacity-40 dark:text-slate-200';
const accent = 'border-theme-accent-border bg-theme-accent-subtle text-theme-accent dark:text-theme-accent';

export function ReportHeader({
  period,
  window,
  isCurrent,
  loading,
  previousDisabled,
  onPeriod,
  onPrevious,
  onNext,
  onToday,
}: {
  period: Period;
  window: PeriodWindow;
  isCurrent: boolean;
  loading: boolean;
  previousDisabled: boolean;
  onPeriod: (period: Period) => void;
  onPrevious: () => void;
  onNext: () => void;
  onToday: () => void;
}) {
  const { t } = useLanguage();
  const title = periodTitle(window, t('weekTab'));
  return (
    <section className="flex flex-wrap items-center justify-between gap-3 rounded-2xl border border-theme-border bg-theme-surface p-4 shadow-sm">
      <div className="min-w-0">
        <div className="flex flex-wrap items-center gap-2">
          <span className="flex h-8 w-8 items-center justify-center rounded-lg bg-indigo-500/15 text-indigo-600 dark:text-indigo-400">
            <BarChart3 className="h-4 w-4" aria-hidden />
          </span>
          <h2 className="text-lg font-bold" data-testid="report-title">
            {title}
          </h2>
          {isCurrent && (
            <span className="rounded-full border border-emerald-500/30 bg-emerald-500/15 px-2.5 py-0.5 text-xs font-semibold text-emerald-600 dark:text-emerald-400">
              {t('liveToday')}
            </span>
          )}
          {loading && (
            <Loader2 className="h-4 w-4 animate-spin text-slate-400" aria-hidden data-testid="report-loading" />
          )}
        </div>
        <p className="mt-1 text-xs text-slate-500 dark:text-slate-400">{t('reportsSubtitle')}</p>
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <div className="flex h-9 items-center gap-0.5 rounded-lg border border-theme-border bg-theme-surface p-0.5">
          {(['week', 'month'] as const).map((p) => (
            <button
              key={p}
              type="button"
              className={`h-7 rounded-md px-3 text-xs font-semibold ${
                period === p
                  ? 'bg-theme-accent-subtle text-theme-accent ring-1 ring-theme-accent-border'
                  : 'text-slate-600 hover:bg-slate-500/10 dark:text-slate-300'
              }`}
              onClick={() => onPeriod(p)}
              data-testid={`period-${p}`}
            >
              {p === 'week' ? t('weekTab') : t('monthTab')}
            </button>
          ))}
        </div>
        <div className="flex items-center gap-1.5">
          <button
            type="button"
            className={button}
            disabled={previousDisabled}
            title={previousDisabled ? t('earliestRecordedReached') : period === 'week' ? t('prevWeek') : t('prevMonth')}
            onClick={onPrevious}
            data-testid="report-prev"
          >
            <ChevronLeft className="h-4 w-4" aria-hidden />
          </button>
          <button
            type="button"
            className={`${button} ${isCurrent ? accent : ''}`}
            onClick={onToday}
            data-testid="report-today"
          >
            {t('today')}
          </button>
          <button
            type="button"
            className={button}
            disabled={isCurrent}
            title={period === 'week' ? t('nextWeek') : t('nextMonth')}
            onClick={onNext}
            data-testid="report-next"
          >
            <ChevronRight className="h-4 w-4" aria-hidden />
          </button>
        </div>
      </div>
    </section>
  );
}
