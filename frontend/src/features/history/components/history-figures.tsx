import { Clock, Coffee, Filter, Layers, Shuffle } from 'lucide-react';
import { FigureCard, switchGradient } from '@/components/ui/figure-card';
import type { DayStats, PageSlice } from '@/features/history/utils/history-filter';
import { flowText, switchValue } from '@/lib/day-rules';
import { formatDurationShort } from '@/lib/format';
import { useLanguage } from '@/lib/i18n/use-language';
import type { SwitchCount } from '@/lib/switch-count';

const grouped = (n: number) => n.toLocaleString();

// The day's five cards: they count every interval of the day, whatever the filters.
export function HistoryFigures({
  stats,
  switches,
  filteredCount,
  slice,
  pageSize,
}: {
  stats: DayStats;
  switches: SwitchCount;
  filteredCount: number;
  slice: PageSlice;
  pageSize: number;
}) {
  const { t } = useLanguage();
  const flow = flowText(t, stats.activeSec, switches.count, switches.rate);
  return (
    <div className="grid grid-cols-2 gap-3 md:grid-cols-3 xl:grid-cols-5">
      <FigureCard
        testId="history-total"
        label={t('totalEvents')}
        icon={Layers}
        gradient="from-rose-500 to-pink-600"
        value={grouped(stats.totalCount)}
        caption={`${stats.activeCount} ${t('statusActive').toLowerCase()}, ${stats.idleCount} ${t('statusAway').toLowerCase()}`}
      />
      <FigureCard
        testId="history-active"
        label={t('activeWorkTime')}
        icon={Clock}
        gradient="from-blue-600 to-indigo-600"
        value={formatDurationShort(stats.activeSec)}
        caption={`${stats.activeCount} ${t('sessionsCount')}`}
      />
      <FigureCard
        testId="history-idle"
        label={t('awayIdleTime')}
        icon={Coffee}
        gradient="from-amber-500 to-orange-500"
        value={formatDurationShort(stats.idleSec)}
        caption={`${stats.idleCount} ${t('afkBreak')}`}
      />
      <FigureCard
        testId="history-page"
        label={`${t('page')} ${slice.page} ${t('of')} ${slice.pageCount}`}
        icon={Filter}
        gradient="from-emerald-500 to-teal-600"
        value={`${grouped(filteredCount)} / ${grouped(stats.totalCount)}`}
        caption={`${pageSize} ${t('rowsPerPage')}`}
      />
      <FigureCard
        testId="history-switching"
        label={t('contextSwitching')}
        icon={Shuffle}
        style={switchGradient}
        value={switchValue(stats.activeSec, switches.count, switches.rate)}
        caption={stats.activeSec > 0 ? flow : t('noActivityRecorded')}
        captionTitle={flow}
      />
    </div>
  );
}
