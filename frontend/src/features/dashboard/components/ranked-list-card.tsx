import type { ReactNode } from 'react';
import { FitText } from '@/components/ui/fit-text';
import { keepFocusInList } from '@/lib/keep-focus-in-list';

export interface RankedRow {
  key: string;
  name: string;
  badge?: ReactNode;
  seconds: string;
  percentage: number;
  // The name is a site's domain: broken only after its dots.
  domain?: boolean;
}

// A card of ranked rows, each with a share track under it; the list scrolls inside the card. The
// list is a tab stop named `label`, so its hidden rows scroll into view from the keyboard in
// engines that do not focus scrolling boxes by themselves, and it takes the focus when a refresh
// takes the focused row away. The name comes first: its badge moves under it when both do not fit
// beside each other.
export function RankedListCard({
  header,
  label,
  rows,
  emptyText,
  trackGradient,
  testId,
}: {
  header: ReactNode;
  label: string;
  rows: RankedRow[];
  emptyText: string;
  trackGradient: string;
  testId: string;
}) {
  return (
    <section
      className="flex min-h-0 flex-col rounded-2xl border border-theme-border bg-theme-surface p-4 shadow-sm"
      data-testid={testId}
    >
      {header}
      {rows.length === 0 ? (
        <p className="flex flex-1 items-center justify-center py-8 text-center text-sm text-slate-500">{emptyText}</p>
      ) : (
        <ol
          ref={keepFocusInList}
          className="main-scroll -mr-2 flex max-h-96 flex-col gap-3 overflow-y-auto pr-2"
          tabIndex={0}
          aria-label={label}
          data-testid={`${testId}-list`}
        >
          {rows.map((row, index) => (
            <li key={row.key} data-testid={`${testId}-row`}>
              <div className="flex items-start gap-2">
                <span className="w-6 shrink-0 pt-0.5 font-mono text-[11px] text-slate-400">#{index + 1}</span>
                <div className="flex min-w-0 flex-1 flex-wrap items-center gap-x-2 gap-y-1">
                  <FitText
                    text={row.name}
                    className="max-w-full text-sm font-semibold"
                    testId="row-name"
                    wrap
                    domain={row.domain}
                  />
                  {row.badge}
                </div>
                <span className="shrink-0 font-mono text-xs text-slate-600 dark:text-slate-300">{row.seconds}</span>
                <span className="w-12 shrink-0 text-right font-mono text-xs text-slate-500">{row.percentage}%</span>
              </div>
              <div className="mt-1.5 ml-8 h-1.5 overflow-hidden rounded-full bg-slate-200 dark:bg-slate-800">
                <div
                  className={`h-full rounded-full bg-gradient-to-r transition-[width] duration-500 ${trackGradient}`}
                  style={{ width: `${Math.min(100, row.percentage)}%` }}
                />
              </div>
            </li>
          ))}
        </ol>
      )}
    </section>
  );
}
