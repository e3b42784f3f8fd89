import { CategoryIcon } from '@/components/ui/category-icon';
import { FitText } from '@/components/ui/fit-text';
import type { DashboardSummary } from '@/types/ipc';
import { formatDurationShort } from '@/lib/format';
import { useLanguage } from '@/lib/i18n/use-language';

const shownRows = 7;

function Row({
  rank,
  name,
  chip,
  seconds,
  percentage,
  domain = false,
}: {
  rank: number;
  name: string;
  chip?: React.ReactNode;
  seconds: number;
  percentage: number;
  // The name is a site's domain: broken only after its dots.
  domain?: boolean;
}) {
  return (
    <li className="flex flex-col gap-1" data-testid="report-top-row">
      <div className="flex items-start gap-2 text-sm">
        {domain ? (
          <span className="flex min-w-0 gap-1 font-semibold">
            <span className="shrink-0">{rank}.</span>
            <FitText text={name} className="min-w-0" testId="report-site-name" wrap domain />
          </span>
        ) : (
          <span className="min-w-0 font-semibold break-words">
            {rank}. {name}
          </span>
        )}
        {chip}
        <span className="ml-auto shrink-0 font-mono text-xs">{formatDurationShort(seconds)}</span>
        <span className="w-14 shrink-0 text-right font-mono text-xs text-slate-500">({percentage}%)</span>
      </div>
      <div className="h-1.5 overflow-hidden rounded-full bg-slate-200 dark:bg-slate-800">
        <div
          className="h-full rounded-full bg-gradient-to-r from-indigo-500 to-blue-500"
          style={{ width: `${Math.min(100, percentage)}%` }}
        />
      </div>
    </li>
  );
}

function Card({
  title,
  count,
  children,
  testId,
}: {
  title: string;
  count: string;
  children: React.ReactNode;
  testId: string;
}) {
  return (
    <section className="rounded-2xl border border-theme-border bg-theme-surface p-4 shadow-sm" data-testid={testId}>
      <div className="mb-3 flex items-center justify-between gap-2">
        <h3 className="text-sm font-bold">{title}</h3>
        <span className="font-mono text-xs text-slate-500" data-testid={`${testId}-count`}>
          {count}
        </span>
      </div>
      {children}
    </section>
  );
}

export function ReportTopLists({ summary }: { summary: DashboardSummary | undefined }) {
  const { t, translateCategory } = useLanguage();
  const apps = summary?.top_apps ?? [];
  const sites = summary?.top_websites ?? [];
  const empty = (text: string) => <p className="py-6 text-center text-sm text-slate-500">{text}</p>;
  return (
    <div className="grid grid-cols-1 gap-4 lg:grid-cols-2">
      <Card testId="report-apps" title={t('topApplicationsTitle')} count={`${apps.length} ${t('sessionsCount')}`}>
        {apps.length === 0 ? (
          empty(t('noAppsRecorded'))
        ) : (
          <ol className="flex flex-col gap-3">
            {apps.slice(0, shownRows).map((app, i) => (
              <Row
                key={app.name}
                rank={i + 1}
                name={app.name}
                seconds={app.total_seconds}
                percentage={app.percentage}
                chip={
                  <span className="inline-flex shrink-0 items-center gap-1 rounded-full bg-slate-500/10 px-2 py-0.5 text-[11px] text-slate-600 dark:text-slate-300">
                    <CategoryIcon category={app.category} />
                    {translateCategory(app.category)}
                  </span>
                }
              />
            ))}
          </ol>
        )}
      </Card>
      <Card testId="report-sites" title={t('webActivityTitle')} count={`${sites.length} sites`}>
        {sites.length === 0 ? (
          empty(t('noWebsitesDetected'))
        ) : (
          <ol className="flex flex-col gap-3">
            {sites.slice(0, shownRows).map((site, i) => (
              <Row
                key={site.domain}
                rank={i + 1}
                name={site.domain}
                seconds={site.total_seconds}
                percentage={site.percentage}
                domain
              />
            ))}
          </ol>
        )}
      </Card>
    </div>
  );
}
