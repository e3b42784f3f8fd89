import { ChevronLeft, ChevronRight } from 'lucide-react';
import { useLanguage } from '@/lib/i18n/use-language';

export interface DayNavigationProps {
  isToday: boolean;
  isEarliestDay?: boolean;
  onPrevDay: () => void;
  onSetToday: () => void;
  onNextDay: () => void;
}

const step =
  'flex h-8 w-8 items-center justify-center rounded-lg border border-theme-border bg-theme-surface text-slate-600 enabled:hover:bg-slate-500/10 disabled:cursor-not-allowed disabled:opacity-40 dark:text-slate-300';

// Previous day, today, next day: the group the dashboard and the activity history share. The
// previous step stops at the earliest recorded day, the next one at today.
export function DayNavigation({
  isToday,
  isEarliestDay = false,
  onPrevDay,
  onSetToday,
  onNextDay,
}: DayNavigationProps) {
  const { t } = useLanguage();
  return (
    <div className="flex items-center gap-1.5" data-testid="day-navigation">
      <button
        type="button"
        className={step}
        disabled={isEarliestDay}
        title={isEarliestDay ? t('earliestRecordedReached') : t('prevDay')}
        aria-label={t('prevDay')}
        onClick={onPrevDay}
        data-testid="prev-day"
      >
        <ChevronLeft className="h-4 w-4" aria-hidden />
      </button>
      <button
        type="button"
        className={`h-8 rounded-lg border px-3 text-xs font-semibold ${
          isToday
            ? 'border-theme-accent-border bg-theme-accent-subtle text-theme-accent'
            : 'border-theme-border bg-theme-surface text-slate-600 hover:bg-slate-500/10 dark:text-slate-300'
        }`}
        onClick={onSetToday}
        data-testid="today"
      >
        {t('today')}
      </button>
      <button
        type="button"
        className={step}
        disabled={isToday}
        title={t('nextDay')}
        aria-label={t('nextDay')}
        onClick={onNextDay}
        data-testid="next-day"
      >
        <ChevronRight className="h-4 w-4" aria-hidden />
      </button>
    </div>
  );
}
