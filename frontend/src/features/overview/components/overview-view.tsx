import { Check, Download, Sparkles } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useOverviewData } from '@/features/overview/api/get-overview-data';
import { Chronotype } from '@/features/overview/components/chronotype';
import { DayTypeSpectrum } from '@/features/overview/components/day-type-spectrum';
import { FigureCards } from '@/features/overview/components/figure-cards';
import { IdentityCard } from '@/features/overview/components/identity-card';
import { LifetimeApps, LifetimeWebsites } from '@/features/overview/components/lifetime-lists';
import { exportPicture } from '@/features/overview/export-picture';
import { hasActivity } from '@/features/overview/figures';
import { choosePersona } from '@/features/overview/persona';
import { useLanguage } from '@/lib/i18n/use-language';
import { versionLabel } from '@/lib/version';
import { reportFailure } from '@/lib/report-failure';

const noticeMs = 3000;

// The lifetime dossier: fetched once per visit; the dossier area can be saved as a picture.
export function OverviewView() {
  const { t } = useLanguage();
  const { overview, profile, loading } = useOverviewData();
  const area = useRef<HTMLDivElement>(null);
  const [exporting, setExporting] = useState(false);
  const [exported, setExported] = useState(false);
  const noticeTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(noticeTimer.current), []);

  if (loading || !overview) {
    return (
      <p className="py-20 text-center text-slate-500 dark:text-slate-400" data-testid="overview-loading">
        {t('noData')}...
      </p>
    );
  }

  const onExport = async () => {
    if (!area.current) return;
    setExporting(true);
    try {
      await exportPicture(area.current, profile?.name);
      setExported(true);
      clearTimeout(noticeTimer.current);
      noticeTimer.current = setTimeout(() => setExported(false), noticeMs);
    } catch (error) {
      reportFailure('Failed to export infographic image:', error);
    } finally {
      setExporting(false);
    }
  };

  const persona = choosePersona(overview);
  return (
    <div className="space-y-6" data-testid="overview">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div className="min-w-0">
          <h2 className="flex flex-wrap items-center gap-2 text-2xl font-bold">
            <Sparkles className="h-6 w-6 text-theme-accent" aria-hidden />
            {t('overviewTitle')}
            <span className="rounded-full border border-theme-accent-border bg-theme-accent-subtle px-2.5 py-0.5 text-xs font-semibold text-theme-accent">
              Lifetime Dossier
            </span>
          </h2>
          <p className="mt-1 text-sm text-slate-500 dark:text-slate-400">{t('overviewSubtitle')}</p>
        </div>
        <button
          type="button"
          onClick={() => void onExport()}
          disabled={exporting || !hasActivity(overview)}
          className="inline-flex shrink-0 items-center gap-2 rounded-xl bg-theme-accent px-4 py-2 text-sm font-semibold text-white shadow-sm transition-opacity hover:opacity-90 disabled:cursor-not-allowed disabled:opacity-60"
          data-testid="export-button"
        >
          {exported ? <Check className="h-4 w-4" aria-hidden /> : <Download className="h-4 w-4" aria-hidden />}
          {exported ? t('exportSuccessToast') : exporting ? t('exporting') : t('exportInfographic')}
        </button>
      </div>

      <div ref={area} className="space-y-6 bg-theme-bg" data-testid="dossier">
        <IdentityCard profile={profile} persona={persona} />
        <FigureCards overview={overview} />
        <div className="grid gap-6 lg:grid-cols-2">
          <DayTypeSpectrum counts={overview.day_type_counts} />
          <Chronotype overview={overview} />
        </div>
        <div className="grid gap-6 lg:grid-cols-2">
          <LifetimeApps apps={overview.top_apps} />
          <LifetimeWebsites sites={overview.top_websites} />
        </div>
        <footer className="flex items-center justify-between gap-3 border-t border-theme-border pt-4 text-xs text-slate-500 dark:text-slate-400">
          <span className="flex min-w-0 items-center gap-2">
            <img src="./app-icon.png" alt="Quorlane" className="h-5 w-5 shrink-0 rounded" />
            <span className="min-w-0 break-words">{t('watermarkTitle')}</span>
          </span>
          <span className="shrink-0 font-mono">{versionLabel}</span>
        </footer>
      </div>
    </div>
  );
}
