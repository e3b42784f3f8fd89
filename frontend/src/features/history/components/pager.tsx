import { ChevronLeft, ChevronRight, ChevronsLeft, ChevronsRight } from 'lucide-react';
import { pageSizes, type PageSlice } from '@/features/history/utils/history-filter';
import { useLanguage } from '@/lib/i18n/use-language';

const pageButton =
  'flex h-8 w-8 items-center justify-center rounded-lg border border-theme-border bg-theme-surface text-slate-600 hover:bg-slate-500/10 disabled:cursor-not-allowed disabled:opacity-40 dark:text-slate-300';

export function Pager({
  slice,
  filteredCount,
  pageSize,
  onPageSize,
  onPage,
}: {
  slice: PageSlice;
  filteredCount: number;
  pageSize: number;
  onPageSize: (size: number) => void;
  onPage: (page: number) => void;
}) {
  const { t } = useLanguage();
  const first = slice.page === 1;
  const last = slice.page === slice.pageCount;
  return (
    <div
      className="flex flex-wrap items-center justify-between gap-3 border-t border-theme-border px-3 pt-3 text-xs"
      data-testid="pager"
    >
      <div className="flex flex-wrap items-center gap-3 text-slate-600 dark:text-slate-300">
        <span data-testid="pager-range">
          {slice.from + 1} – {slice.to} {t('of')} {filteredCount.toLocaleString()} {t('totalEvents').toLowerCase()}
        </span>
        <label className="flex items-center gap-1.5">
          {t('rowsPerPage')}
          <select
            className="h-7 rounded-md border border-theme-border bg-theme-surface px-1.5 text-xs"
            value={pageSize}
            onChange={(event) => onPageSize(Number(event.target.value))}
            data-testid="page-size"
          >
            {pageSizes.map((size) => (
              <option key={size} value={size}>
                {size}
              </option>
            ))}
          </select>
        </label>
      </div>
      <div className="flex items-center gap-1">
        <button
          type="button"
          className={pageButton}
          title="First Page"
          disabled={first}
          onClick={() => onPage(1)}
          data-testid="page-first"
        >
          <ChevronsLeft className="h-4 w-4" aria-hidden />
        </button>
        <button
          type="button"
          className={pageButton}
          title="Previous Page"
          disabled={first}
          onClick={() => onPage(slice.page - 1)}
          data-testid="page-prev"
        >
          <ChevronLeft className="h-4 w-4" aria-hidden />
        </button>
        <span className="min-w-16 text-center font-mono" data-testid="page-position">
          {slice.page} / {slice.pageCount}
        </span>
        <button
          type="button"
          className={pageButton}
          title="Next Page"
          disabled={last}
          onClick={() => onPage(slice.page + 1)}
          data-testid="page-next"
        >
          <ChevronRight className="h-4 w-4" aria-hidden />
        </button>
        <button
          type="button"
          className={pageButton}
          title="Last Page"
          disabled={last}
          onClick={() => onPage(slice.pageCount)}
          data-testid="page-last"
        >
          <ChevronsRight className="h-4 w-4" aria-hidden />
        </button>
      </div>
    </div>
  );
}
