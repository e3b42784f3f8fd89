import { CategoryCard } from '@/components/day-charts/category-card';
import { DailyChart } from '@/features/reports/components/daily-chart';
import { DailyTable } from '@/features/reports/components/daily-table';
import { ReportFigures } from '@/features/reports/components/report-figures';
import { ReportHeader } from '@/features/reports/components/report-header';
import { ReportTopLists } from '@/features/reports/components/report-top-lists';
import { usePeriodicReport } from '@/features/reports/hooks/use-periodic-report';

// A calendar week or month: key figures, a stacked bar per day, categories, top lists and a row
// per day.
export function ReportsView() {
  const view = usePeriodicReport();
  const { report } = view;
  return (
    <div className="flex flex-col gap-4" data-testid="reports" data-window={view.window.key}>
      <ReportHeader
        period={view.period}
        anchor={view.anchor}
        window={view.window}
        isCurrent={view.isCurrent}
        loading={view.loading}
        previousDisabled={view.previousDisabled}
        onPeriod={view.setPeriod}
        onPrevious={view.previous}
        onNext={view.next}
        onToday={view.today}
      />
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
