import { CalendarDays } from 'lucide-react';
import type { ReactNode } from 'react';
import { DayNavigation } from '@/components/ui/day-navigation';
import { DayTypeBadge } from '@/components/ui/day-type-badge';
import { usShortDate } from '@/lib/dates';
import type { DayTypeId } from '@/lib/day-rules';
import { useLanguage } from '@/lib/i18n/use-language';
import type { TranslationKey } from '@/lib/i18n/keys';

export interface DayHeaderProps {
  // The day of the figures under the header.
  selectedDate: Date;
  isToday: boolean;
  // The navigation's state: the chosen day, perhaps still loading, is today or the earliest.
  isTodayChosen: boolean;
  isEarliestDay: boolean;
  dayType: DayTypeId | null;
  subtitleKey: TranslationKey;
  onPrevDay: () => void;
  onNextDay: () => void;
  onSetToday: () => void;
  // Drawn under the title row (the dashboard's goal row).
  children?: ReactNode;
}

// The shown day in US English, its live and day-type pills, and the day navigation.
export function DayHeader(props: DayHeaderProps) {
  const { t } = useLanguage();
  const { selectedDate, isToday, isEarliestDay, dayType } = props;
  return (
    <section className="rounded-2xl border border-theme-border bg-theme-surface p-4 shadow-sm" data-testid="day-header">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div className="min-w-0">
          <div className="flex flex-wrap items-center gap-2">
            <span className="flex h-8 w-8 items-center justify-center rounded-lg bg-indigo-500/15 text-indigo-600 dark:text-indigo-400">
              <CalendarDays className="h-4 w-4" aria-hidden />
            </span>
            <h2 className="text-lg font-bold" data-testid="day-date">
              {usShortDate(selectedDate)}
            </h2>
            {isToday && (
              <span
                className="rounded-full border border-emerald-500/30 bg-emerald-500/15 px-2.5 py-0.5 text-xs font-semibold text-emerald-600 dark:text-emerald-400"
                data-testid="live-today"
              >
                {t('liveToday')}
              </span>
            )}
            {dayType && <DayTypeBadge dayType={dayType} />}
          </div>
          <p className="mt-1 text-xs text-slate-500 dark:text-slate-400">{t(props.subtitleKey)}</p>
        </div>
        <DayNavigation
          isToday={props.isTodayChosen}
          isEarliestDay={isEarliestDay}
          onPrevDay={props.onPrevDay}
          onSetToday={props.onSetToday}
          onNextDay={props.onNextDay}
        />
      </div>
      {props.children}
    </section>
  );
}
