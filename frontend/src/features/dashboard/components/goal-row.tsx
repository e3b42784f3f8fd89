import { CircleCheck, Target } from 'lucide-react';
import { goalProgress } from '@/features/dashboard/utils/daily-goal';
import { formatDurationShort } from '@/lib/format';
import { useLanguage } from '@/lib/i18n/use-language';

// Progress of the day's active time toward the daily target.
export function GoalRow({ activeSeconds, targetHours }: { activeSeconds: number; targetHours: number }) {
  const { t } = useLanguage();
  const goal = goalProgress(activeSeconds, targetHours);
  return (
    <div
      className="mt-4 flex flex-wrap items-center gap-x-4 gap-y-2 border-t border-theme-border pt-3"
      data-testid="goal-row"
      data-reached={goal.reached}
    >
      <div className="flex shrink-0 items-center gap-2 text-sm font-semibold">
        {goal.reached ? (
          <CircleCheck className="h-4 w-4 text-emerald-500" aria-hidden data-testid="goal-icon-reached" />
        ) : (
          <Target className="h-4 w-4 text-indigo-500" aria-hidden data-testid="goal-icon-target" />
        )}
        {t('dailyGoalProgress')}
      </div>
      <div className="h-2 min-w-24 flex-1 overflow-hidden rounded-full bg-slate-200 dark:bg-slate-800">
        <div
          className={`h-full rounded-full bg-gradient-to-r transition-[width] duration-500 ${
            goal.reached ? 'from-emerald-500 to-teal-500' : 'from-indigo-500 to-blue-500'
          }`}
          style={{ width: `${goal.percent}%` }}
          data-testid="goal-bar"
        />
      </div>
      <div className="flex shrink-0 items-center gap-2 font-mono text-sm">
        <span className="font-bold">{formatDurationShort(activeSeconds)}</span>
        <span className="text-slate-500 dark:text-slate-400">/ {targetHours}h</span>
        <span
          className={`rounded-full px-2 py-0.5 font-sans text-xs font-semibold ${
            goal.reached
              ? 'bg-emerald-500/15 text-emerald-600 dark:text-emerald-400'
              : 'bg-indigo-500/15 text-indigo-600 dark:text-indigo-400'
          }`}
          data-testid="goal-pill"
        >
          {goal.reached ? t('goalCompleted') : `${goal.percent}%`}
        </span>
      </div>
    </div>
  );
}
