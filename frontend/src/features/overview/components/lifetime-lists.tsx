import { AppWindow, ArrowUpRight, Globe, Link2 } from 'lucide-react';
import { FitText } from '@/components/ui/fit-text';
import { appRankChips, card, siteRankChips } from '@/features/overview/components/tints';
import { formatDurationShort } from '@/lib/format';
import { useLanguage } from '@/lib/i18n/use-language';
import type { AppStat, WebsiteStat } from '@/types/ipc';

function ListHeader({ icon: Icon, title }: { icon: typeof Globe; title: string }) {
  return (
    <header className="mb-3 flex items-start justify-between gap-3">
      <h3 className="flex min-w-0 items-start gap-2 font-semibold">
        <Icon className="mt-1 h-4 w-4 shrink-0 text-theme-accent" aria-hidden />
        <span className="min-w-0 break-words">{title}</span>
      </h3>
      <span className="shrink-0 pt-0.5 text-xs text-slate-500 dark:text-slate-400">Top 5</span>
    </header>
  );
}

function RankChip({ rank, className }: { rank: number; className: string }) {
  return <span className={`shrink-0 rounded-md px-1.5 py-0.5 text-[11px] font-bold ${className}`}>#{rank}</span>;
}

// The five applications with the most lifetime time.
export function LifetimeApps({ apps }: { apps: AppStat[] }) {
  const { t } = useLanguage();
  return (
    <section className={card} data-testid="lifetime-apps">
      <ListHeader icon={AppWindow} title={t('lifetimeCompanions')} />
      <ul className="space-y-2">
        {apps.slice(0, 5).map((app, index) => (
          <li
            key={`${app.name}-${index}`}
            className="flex items-start gap-2 rounded-xl border border-theme-border px-3 py-2"
            data-testid="lifetime-app"
          >
            <RankChip rank={index + 1} className={appRankChips[index]} />
            <ArrowUpRight className="mt-0.5 h-3.5 w-3.5 shrink-0 text-slate-400" aria-hidden />
            <span
              className="min-w-0 flex-1 text-sm font-medium break-words"
              title={app.name}
              data-testid="lifetime-app-name"
            >
              {app.name}
            </span>
            <span className="shrink-0 pt-0.5 text-xs text-slate-600 tabular-nums dark:text-slate-300">
              {formatDurationShort(app.total_seconds)}
            </span>
          </li>
        ))}
      </ul>
    </section>
  );
}

// The five web sites with the most lifetime time, with their share.
export function LifetimeWebsites({ sites }: { sites: WebsiteStat[] }) {
  const { t } = useLanguage();
  return (
    <section className={card} data-testid="lifetime-websites">
      <ListHeader icon={Globe} title={t('lifetimeWebsites')} />
      {sites.length === 0 ? (
        <p
          className="py-4 text-center text-sm text-slate-500 dark:text-slate-400"
          data-testid="lifetime-websites-empty"
        >
          {t('noActivityTimeline')}
        </p>
      ) : (
        <ul className="space-y-2">
          {sites.slice(0, 5).map((site, index) => (
            <li
              key={`${site.domain}-${index}`}
              className="flex items-start gap-2 rounded-xl border border-theme-border px-3 py-2"
              data-testid="lifetime-site"
            >
              <RankChip rank={index + 1} className={siteRankChips[index]} />
              <Link2 className="mt-0.5 h-3.5 w-3.5 shrink-0 text-slate-400" aria-hidden />
              <FitText
                text={site.domain}
                className="min-w-0 flex-1 pt-0.5 font-mono text-xs"
                testId="lifetime-site-domain"
                wrap
                domain
              />
              <span className="shrink-0 pt-0.5 text-xs text-slate-600 tabular-nums dark:text-slate-300">
                {formatDurationShort(site.total_seconds)} · {site.percentage}%
              </span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
