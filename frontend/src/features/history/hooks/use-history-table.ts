// The history table's state: filters, page and page size, with every derived list memoised on
// its own inputs so a refresh or a keystroke recomputes only what depends on it.
import { useMemo, useState } from 'react';
import {
  categoryChoices,
  categorySeconds,
  dayStats,
  filterAndSort,
  pageSlice,
  type StatusFilter,
} from '@/features/history/utils/history-filter';
import { countSwitches } from '@/lib/switch-count';
import { dayType } from '@/lib/day-rules';
import type { ActivityInterval } from '@/types/ipc';

export function useHistoryTable(intervals: ActivityInterval[], dayKey: number) {
  const [search, setSearchText] = useState('');
  const [category, setCategoryFilter] = useState('all');
  const [status, setStatusFilter] = useState<StatusFilter>('all');
  const [hideShort, setHideShortFlag] = useState(true);
  const [pageSize, setPageSizeValue] = useState(15);
  const [page, setPage] = useState({ number: 1, dayKey });

  // Every change of filter, page size or day starts again on page 1; a refresh does not.
  const firstPage = () => setPage({ number: 1, dayKey });
  const requested = page.dayKey === dayKey ? page.number : 1;

  const stats = useMemo(() => dayStats(intervals), [intervals]);
  const choices = useMemo(() => categoryChoices(intervals), [intervals]);
  const type = useMemo(() => dayType(categorySeconds(intervals)), [intervals]);
  const switches = useMemo(() => countSwitches(intervals, stats.activeSec), [intervals, stats.activeSec]);
  const sorted = useMemo(
    () => filterAndSort(intervals, { search, category, status, hideShort }),
    [intervals, search, category, status, hideShort],
  );
  const slice = pageSlice(sorted.length, pageSize, requested);
  const rows = useMemo(() => sorted.slice(slice.from, slice.to), [sorted, slice.from, slice.to]);

  return {
    stats,
    choices,
    dayType: type,
    switches,
    filteredCount: sorted.length,
    rows,
    slice,
    pageSize,
    filters: { search, category, status, hideShort },
    setSearch: (value: string) => {
      setSearchText(value);
      firstPage();
    },
    setCategory: (value: string) => {
      setCategoryFilter(value);
      firstPage();
    },
    setStatus: (value: StatusFilter) => {
      setStatusFilter(value);
      firstPage();
    },
    setHideShort: (value: boolean) => {
      setHideShortFlag(value);
      firstPage();
    },
    setPageSize: (value: number) => {
      setPageSizeValue(value);
      firstPage();
    },
    goToPage: (number: number) => setPage({ number: Math.max(1, Math.min(number, slice.pageCount)), dayKey }),
  };
}
