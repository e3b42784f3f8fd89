import { ArrowDownUp, Check, Coffee, Filter, Search } from 'lucide-react';
import type { HistoryFilters, StatusFilter } from '@/features/history/utils/history-filter';
import { useLanguage } from '@/lib/i18n/use-language';

const field =
  'h-9 rounded-lg border border-theme-border bg-theme-surface text-sm text-slate-800 outline-none focus:border-theme-accent-border focus:ring-2 focus:ring-theme-accent-subtle dark:text-slate-100';

// Wide enough for the whole placeholder in the current language (a letter is about 0.85 of the
// width of a digit; the icon and padding take 3rem), and never wider than the row.
function searchWidth(placeholder: string): string {
  return `min(100%, max(18rem, calc(${placeholder.length * 0.85}ch + 3rem)))`;
}

export function FilterBar({
  filters,
  choices,
  onSearch,
  onStatus,
  onCategory,
  onHideShort,
}: {
  filters: HistoryFilters;
  choices: string[];
  onSearch: (value: string) => void;
  onStatus: (value: StatusFilter) => void;
  onCategory: (value: string) => void;
  onHideShort: (value: boolean) => void;
}) {
  const { t, translateCategory } = useLanguage();
  const statusButton = (value: StatusFilter) =>
    `flex h-7 items-center gap-1 rounded-md px-2.5 text-xs font-medium whitespace-nowrap ${
      filters.status === value
        ? 'bg-theme-accent-subtle text-theme-accent ring-1 ring-theme-accent-border'
        : 'text-slate-600 hover:bg-slate-500/10 dark:text-slate-300'
    }`;
  return (
    <div className="flex flex-wrap items-center gap-2" data-testid="history-filters">
      <label className="relative flex-1 text-sm" style={{ minWidth: searchWidth(t('searchPlaceholder')) }}>
        <Search
          className="pointer-events-none absolute top-1/2 left-3 h-4 w-4 -translate-y-1/2 text-slate-400"
          aria-hidden
        />
        <input
          type="search"
          className={`${field} w-full pr-3 pl-9`}
          placeholder={t('searchPlaceholder')}
          aria-label={t('searchPlaceholder')}
          value={filters.search}
          onChange={(event) => onSearch(event.target.value)}
          data-testid="history-search"
        />
      </label>
      <div className="flex h-9 items-center gap-0.5 rounded-lg border border-theme-border bg-theme-surface p-0.5">
        <button type="button" className={statusButton('all')} onClick={() => onStatus('all')} data-testid="status-all">
          {t('allCategories')}
        </button>
        <button
          type="button"
          className={statusButton('active')}
          onClick={() => onStatus('active')}
          data-testid="status-active"
        >
          <Check className="h-3.5 w-3.5" aria-hidden />
          {t('statusActive')}
        </button>
        <button
          type="button"
          className={statusButton('idle')}
          onClick={() => onStatus('idle')}
          data-testid="status-idle"
        >
          <Coffee className="h-3.5 w-3.5" aria-hidden />
          {t('statusAway')}
        </button>
      </div>
      <label className="relative">
        <Filter
          className="pointer-events-none absolute top-1/2 left-2.5 h-3.5 w-3.5 -translate-y-1/2 text-slate-400"
          aria-hidden
        />
        <select
          className={`${field} max-w-56 pr-2 pl-8`}
          value={filters.category}
          onChange={(event) => onCategory(event.target.value)}
          aria-label={t('categoryCol')}
          data-testid="history-category"
        >
          <option value="all">
            {t('allCategories')} ({choices.length})
          </option>
          {choices.map((category) => (
            <option key={category} value={category}>
              {translateCategory(category)}
            </option>
          ))}
        </select>
      </label>
      <label className="flex h-9 cursor-pointer items-center gap-2 rounded-lg px-1 text-xs font-medium text-slate-700 dark:text-slate-200">
        <input
          type="checkbox"
          className="h-4 w-4 accent-indigo-600"
          checked={filters.hideShort}
          onChange={(event) => onHideShort(event.target.checked)}
          data-testid="hide-short"
        />
        {t('hideUnder5s')}
      </label>
      <span className="ml-auto flex h-9 items-center gap-1.5 text-xs text-slate-500 dark:text-slate-400">
        <ArrowDownUp className="h-3.5 w-3.5" aria-hidden />
        {t('newestFirst')}
      </span>
    </div>
  );
}
