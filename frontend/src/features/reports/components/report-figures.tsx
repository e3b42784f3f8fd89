import { Award, Clock, Flame, Shuffle, TrendingUp, Zap } from 'lucide-react';
import { FigureCard, switchGradient } from '@/components/ui/figure-card';
import type { PeriodicReport } from '@/types/ipc';
import { acrossDaysText, activeDayCount, bestStreak } from '@/features/reports/utils/daily-bars';
import { flowText, hasSwitchRate, switchValue } from '@/lib/day-rules';
import { formatDurationShort } from '@/lib/format';
import { useLanguage } from '@/lib/i18n/use-language';

export function ReportFigures({ report }: { report: PeriodicReport | undefined }) {
  const { t } = useLanguage();
  const summary = report?.summary;
  const active = summary?.total_active_seconds ?? 0;
  const tracked = active + (summary?.total_idle_seconds ?? 0);
  const streak = bestStreak(report?.daily_stats ?? []);
  const switches = summary?.context_switches_count ?? 0;
  const rate = summary?.context_switching_rate ?? 0;
  const peakSeconds = report?.peak_day_active_seconds ?? 0;
  return (
    <div className="grid grid-cols-2 gap-3 md:grid-cols-3 xl:grid-cols-6">
      <FigureCard
        testId="report-active"
        label={t('activeWorkTime')}
        icon={Clock}
        gradient="from-blue-600 to-indigo-600"
        value={formatDurationShort(active)}
        caption={acrossDaysText(activeDayCount(report?.daily_stats ?? []))}
      />
      <FigureCard
        testId="report-average"
        label={t('dailyAverage')}
        icon={Zap}
        gradient="from-purple-600 to-indigo-600"
        value={formatDurationShort(report?.daily_average_active_seconds ?? 0)}
        caption={t('ofTrackedTime')}
      />
      <FigureCard
        testId="report-streak"
        label={t('bestDayStreak')}
        icon={Flame}
        gradient="from-rose-600 to-purple-700"
        value={formatDurationShort(streak)}
        caption={streak > 0 ? t('consecutiveStreak') : t('noStreak')}
      />
      <FigureCard
        testId="report-focus"
        label={t('focusScore')}
        icon={TrendingUp}
        gradient="from-emerald-500 to-teal-600"
        value={report && tracked > 0 ? `${summary?.productive_percentage ?? 0}%` : '—'}
        caption={t('activeVsAfkRatio')}
      />
      <FigureCard
        testId="report-peak"
        label={t('peakDay')}
        icon={Award}
        gradient="from-amber-500 to-orange-500"
        value={report?.peak_day_label ?? '—'}
        caption={peakSeconds !== 0 ? `${formatDurationShort(peakSeconds)} recorded` : t('noData')}
      />
      <FigureCard
        testId="report-switching"
        label={t('contextSwitching')}
        icon={Shuffle}
        style={switchGradient}
        value={switchValue(active, switches, rate)}
        caption={hasSwitchRate(active) ? flowText(t, active, switches, rate) : t('noData')}
      />
    </div>
  );
}
