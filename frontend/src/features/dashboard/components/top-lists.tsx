import { Globe } from 'lucide-react';
import { CategoryBadge } from '@/components/ui/category-badge';
import { RankedListCard } from '@/features/dashboard/components/ranked-list-card';
import { formatDurationShort } from '@/lib/format';
import { useLanguage } from '@/lib/i18n/use-language';
import type { TranslationKey } from '@/lib/i18n/keys';
import type { AppStat, WebsiteStat } from '@/types/ipc';

// The two gathered domains the reports name in English; every real domain is shown as it is.
const domainKeys: Record<string, TranslationKey> = {
  'Browser Navigation': 'browserNavigation',
  'Other Websites': 'otherWebsites',
};

export function TopAppsCard({ apps, totalActiveSeconds }: { apps: AppStat[]; totalActiveSeconds: number }) {
  const { t } = useLanguage();
  return (
    <RankedListCard
      testId="top-apps"
      label={t('topApplicationsTitle')}
      header={
        <div className="mb-4 flex flex-wrap items-start justify-between gap-2">
          <div>
            <h3 className="text-sm font-bold">{t('topApplicationsTitle')}</h3>
            <p className="text-xs text-slate-500 dark:text-slate-400">{t('topAppsSubtitle')}</p>
          </div>
          <span className="font-mono text-xs text-slate-600 dark:text-slate-300">
            {t('totalActive')}: {formatDurationShort(totalActiveSeconds)}
          </span>
        </div>
      }
      emptyText={t('noAppsRecorded')}
      trackGradient="from-blue-500 to-indigo-500"
      rows={apps.map((app) => ({
        key: app.name,
        name: app.name,
        badge: <CategoryBadge category={app.category} />,
        seconds: formatDurationShort(app.total_seconds),
        percentage: app.percentage,
      }))}
    />
  );
}

export function WebActivityCard({ sites }: { sites: WebsiteStat[] }) {
  const { t } = useLanguage();
  return (
    <RankedListCard
      testId="web-activity"
      label={t('webActivityTitle')}
      header={
        <div className="mb-4 flex items-start justify-between gap-2">
          <div>
            <h3 className="text-sm font-bold">{t('webActivityTitle')}</h3>
            <p className="text-xs text-slate-500 dark:text-slate-400">{t('webActivitySubtitle')}</p>
          </div>
          <span className="flex h-8 w-8 shrink-0 items-center justify-center rounded-lg bg-sky-500/15 text-sky-600 dark:text-sky-400">
            <Globe className="h-4 w-4" aria-hidden />
          </span>
        </div>
      }
      emptyText={t('noWebsitesDetected')}
      trackGradient="from-sky-500 to-cyan-500"
      rows={sites.map((site) => {
        const key = domainKeys[site.domain];
        return {
          key: site.domain,
          name: key ? t(key) : site.domain,
          domain: !key,
          seconds: formatDurationShort(site.total_seconds),
          percentage: site.percentage,
        };
      })}
    />
  );
}
