import { TriangleAlert } from 'lucide-react';
import { CategoryCard } from '@/components/day-charts/category-card';
import { DailyChart } from '@/features/reports/components/daily-chart';
import { DailyTable } from '@/features/reports/components/daily-table';
import { ReportFigures } from '@/features/reports/components/report-figures';
import { ReportHeader } from '@/features/reports/components/report-header';
import { ReportTopLists } from '@/features/reports/components/report-top-lists';
import { usePeriodicReport } from '@/features/reports/hooks/use-periodic-report';
import { periodTitle, type PeriodWindow } from '@/features/reports/utils/period-window';
import { useLanguage } from '@/lib/i18n/use-language';

// A calendar week or month: key figures, a stacked bar per day, categories, top lists and a row
// per day. A period whose report could not be loaded says so, and names the period of the
// figures still shown.
export function ReportsView() {
  const view = usePeriodicReport();
  const { report } = view;
  return (
    <div className="flex flex-col gap-4" data-testid="reports" data-window={view.window.key}>
      <ReportHeader
        period={view.period}
        window={view.window}
        isCurrent={view.isCurrent}
        loading={view.loading}
        previousDisabled={view.previousDisabled}
        onPeriod={view.setPeriod}
        onPrevious={view.previous}
        onNext={view.next}
        onToday={view.today}
      />
      {view.failed && <LoadFailed shownWindow={view.staleWindow} />}
      <div
        className={`flex flex-col gap-4 transition-opacity ${view.stale ? 'opacity-50' : ''}`}
        aria-busy={view.loading}
        data-testid="report-body"
        data-report-window={report ? `${report.start_ms}_${report.end_ms}` : ''}
      >
        <ReportFigures report={report} />
        <DailyChart days={report?.daily_stats ?? []} peakSeconds={report?.peak_day_active_seconds ?? 0} />
        {report && <CategoryCard categories={report.summary.top_categories} />}
        <ReportTopLists summary={report?.summary} />
        {report && <DailyTable days={report.daily_stats} />}
      </div>
    </div>
  );
}

function LoadFailed({ shownWindow }: { shownWindow: PeriodWindow | undefined }) {
  const { t } = useLanguage();
  return (
    <p
      className="flex items-start gap-2 rounded-xl border border-amber-500/40 bg-amber-500/10 px-4 py-3 text-sm text-amber-900 dark:text-amber-200"
      role="alert"
      data-testid="report-load-failed"
    >
      <TriangleAlert className="mt-0.5 h-4 w-4 shrink-0" aria-hidden />
      <span>
        {t('reportLoadFailed')}
        {shownWindow && (
          <>
            {' '}
            {t('reportFiguresFrom')}{' '}
            <strong className="font-semibold" data-testid="report-shown-period">
              {periodTitle(shownWindow, t('weekTab'))}
            </strong>
          </>
        )}
      </span>
    </p>
  );
}
