import { Clock, Filter } from 'lucide-react';
import { memo } from 'react';
import { CategoryBadge } from '@/components/ui/category-badge';
import { FitText } from '@/components/ui/fit-text';
import { rowKeys } from '@/features/history/utils/history-filter';
import { keepFocusInList } from '@/lib/keep-focus-in-list';
import { formatDurationLong, formatTimeOfDay } from '@/lib/format';
import { useLanguage } from '@/lib/i18n/use-language';
import type { ActivityInterval } from '@/types/ipc';

const chip = 'inline-block max-w-full shrink-0 truncate rounded border px-1.5 py-px text-[10px] leading-4';

// Cells keep to the narrow columns of a small window: the times and names wrap between words, a
// name or site wider than its column is cut, and the title takes the room left and is cut to it,
// all with their full text on hover and focus.
const cell = 'px-2 py-2 @4xl:px-3';

// One interval; a row whose interval is unchanged is not drawn again when the filters change.
const HistoryRow = memo(function HistoryRow({ interval }: { interval: ActivityInterval }) {
  const { t } = useLanguage();
  return (
    <tr className="border-t border-theme-border align-middle hover:bg-slate-500/5" data-testid="history-row">
      <td className={`${cell} font-mono text-[11px] text-slate-600 @4xl:text-xs dark:text-slate-300`}>
        <span>
          <span className="whitespace-nowrap">{formatTimeOfDay(interval.start_time)}</span> →{' '}
          <span className="whitespace-nowrap">{formatTimeOfDay(interval.end_time)}</span>
        </span>
      </td>
      <td className={`${cell} font-mono text-[11px] @4xl:text-xs @4xl:whitespace-nowrap`}>
        <span className="inline-flex items-center gap-1">
          <Clock className="h-3 w-3 text-slate-400" aria-hidden />
          {formatDurationLong(interval.duration_seconds)}
        </span>
      </td>
      <td className={cell}>
        <div className="flex min-w-0 flex-wrap items-center gap-1.5">
          <FitText
            text={interval.is_idle ? t('awayIdle') : interval.app_name}
            className="max-w-full min-w-0 text-sm leading-snug font-semibold"
            testId="history-app"
            wrap
          />
          {interval.device_name && (
            <span
              className={`${chip} border-theme-border text-slate-500`}
              title={`Device: ${interval.device_name} (${interval.os_platform || 'OS'})`}
            >
              {interval.device_name}
            </span>
          )}
          {interval.window_state && interval.window_state !== 'normal' && (
            <span
              className={`${chip} border-violet-500/30 bg-violet-500/10 font-semibold text-violet-600 uppercase dark:text-violet-400`}
              title={`Window State: ${interval.window_state}`}
            >
              {interval.window_state}
            </span>
          )}
        </div>
      </td>
      <td className={cell}>
        <div className="flex min-w-0 flex-col items-start gap-1">
          {interval.site_domain && (
            <FitText
              text={interval.site_domain}
              className="max-w-full rounded border border-sky-500/30 bg-sky-500/10 px-1.5 py-px font-mono text-[10px] leading-4 text-sky-700 dark:text-sky-300"
              testId="history-site"
            />
          )}
          <FitText
            text={interval.window_title || '—'}
            className="w-full min-w-0 text-xs leading-5 text-slate-600 dark:text-slate-300"
            testId="history-title"
          />
        </div>
      </td>
      <td className={cell}>
        <CategoryBadge category={interval.category} />
      </td>
    </tr>
  );
});

export function HistoryTable({ rows }: { rows: ActivityInterval[] }) {
  const { t } = useLanguage();
  const head = `${cell} text-left text-[11px] leading-4 font-semibold tracking-wide text-slate-500 uppercase dark:text-slate-400`;
  // Fixed columns sized by the table's own width, so all five fit the window's smallest width: the
  // application's and the category's hold their longest word, and from the default window's width
  // a usual name on one line; the title takes what is left. The table is named and takes the
  // focus when a refresh takes the focused row off the page.
  const keys = rowKeys(rows);
  return (
    <div className="@container">
      <table
        ref={keepFocusInList}
        className="w-full table-fixed border-collapse"
        tabIndex={-1}
        aria-label={t('activityHistory')}
        data-testid="history-table"
      >
        <colgroup>
          <col className="w-[6.5rem] @4xl:w-32 @5xl:w-52" />
          <col className="w-20 @3xl:w-24 @4xl:w-28" />
          <col className="w-[7.5rem] @3xl:w-44 @4xl:w-48 @5xl:w-52" />
          <col />
          <col className="w-36 @3xl:w-40 @4xl:w-48 @5xl:w-52" />
        </colgroup>
        <thead>
          <tr>
            <th className={head}>{t('timeCol')}</th>
            <th className={head}>{t('durationCol')}</th>
            <th className={head}>{t('appCol')}</th>
            <th className={head}>{t('titleCol')}</th>
            <th className={head}>{t('categoryCol')}</th>
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 ? (
            <tr className="border-t border-theme-border">
              <td colSpan={5} className="px-3 py-10 text-center text-sm text-slate-500" data-testid="history-empty">
                <span className="inline-flex items-center gap-2">
                  <Filter className="h-4 w-4" aria-hidden />
                  {t('noMatchingEvents')}
                </span>
              </td>
            </tr>
          ) : (
            rows.map((interval, index) => <HistoryRow key={keys[index]} interval={interval} />)
          )}
        </tbody>
      </table>
    </div>
  );
}
