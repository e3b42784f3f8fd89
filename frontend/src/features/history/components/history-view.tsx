import { DayHeader } from '@/components/day-nav/day-header';
import { FilterBar } from '@/features/history/components/filter-bar';
import { HistoryFigures } from '@/features/history/components/history-figures';
import { HistoryTable } from '@/features/history/components/history-table';
import { Pager } from '@/features/history/components/pager';
import { useHistoryTable } from '@/features/history/hooks/use-history-table';
import type { ActivityInterval } from '@/types/ipc';

export interface HistoryViewProps {
  intervals: ActivityInterval[];
  selectedDate: Date;
  isToday: boolean;
  isTodayChosen: boolean;
  isEarliestDay: boolean;
  onPrevDay: () => void;
  onNextDay: () => void;
  onSetToday: () => void;
}

// The day's intervals, newest first, with the day's cards, filters and a paged table.
export function HistoryView(props: HistoryViewProps) {
  const table = useHistoryTable(props.intervals, props.selectedDate.getTime());
  return (
    <div className="flex flex-col gap-4" data-testid="history">
      <DayHeader
        selectedDate={props.selectedDate}
        isToday={props.isToday}
        isTodayChosen={props.isTodayChosen}
        isEarliestDay={props.isEarliestDay}
        dayType={table.dayType}
        subtitleKey="historySubtitle"
        onPrevDay={props.onPrevDay}
        onNextDay={props.onNextDay}
        onSetToday={props.onSetToday}
      />
      <HistoryFigures
        stats={table.stats}
        switches={table.switches}
        filteredCount={table.filteredCount}
        slice={table.slice}
        pageSize={table.pageSize}
      />
      <section className="flex flex-col gap-3 rounded-2xl border border-theme-border bg-theme-surface p-3 shadow-sm">
        <FilterBar
          filters={table.filters}
          choices={table.choices}
          onSearch={table.setSearch}
          onStatus={table.setStatus}
          onCategory={table.setCategory}
          onHideShort={table.setHideShort}
        />
        <HistoryTable rows={table.rows} />
        {table.filteredCount > 0 && (
          <Pager
            slice={table.slice}
            filteredCount={table.filteredCount}
            pageSize={table.pageSize}
            onPageSize={table.setPageSize}
            onPage={table.goToPage}
          />
        )}
      </section>
    </div>
  );
}
