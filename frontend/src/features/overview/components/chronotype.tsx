import { CalendarCheck, Gauge, Sun, Target, type LucideIcon } from 'lucide-react';
import { dailyVelocity, deepWorkRatio, formatGoldenHours, hasActivity } from '@/features/overview/figures';
import { card } from '@/features/overview/components/tints';
import { formatDurationShort } from '@/lib/format';
import { useLanguage } from '@/lib/i18n/use-language';
import type { LifetimeOverview } from '@/types/ipc';

function Tile(props: { icon: LucideIcon; label: string; value: string; description: string; testId: string }) {
  const Icon = props.icon;
  return (
    <div className="min-w-0 rounded-xl border border-theme-border bg-slate-500/5 p-3" data-testid={props.testId}>
      <div className="flex items-start gap-1.5 text-xs leading-5 text-slate-500 dark:text-slate-400">
        <Icon className="mt-0.5 h-3.5 w-3.5 shrink-0 text-theme-accent" aria-hidden />
        <span className="min-w-0 break-words" data-testid={`${props.testId}-label`}>
          {props.label}
        </span>
      </div>
      <div className="mt-1 text-lg font-bold break-words tabular-nums" data-testid={`${props.testId}-value`}>
        {props.value}
      </div>
      <div className="text-[11px] leading-snug text-slate-500 dark:text-slate-400">{props.description}</div>
    </div>
  );
}

// When and how the user works: golden hours, peak weekday, deep work ratio, daily velocity.
export function Chronotype({ overview }: { overview: LifetimeOverview }) {
  const { t } = useLanguage();
  const recorded = hasActivity(overview);
  return (
    <section className={card} data-testid="chronotype">
      <h3 className="mb-4 flex items-center gap-2 font-semibold">
        <Sun className="h-4 w-4 shrink-0 text-theme-accent" aria-hidden />
        {t('productivityChronotype')}
      </h3>
      <div className="grid grid-cols-2 gap-3">
        <Tile
          icon={Sun}
          label={t('goldenHours')}
          value={recorded ? formatGoldenHours(overview.golden_focus_hour_start, overview.golden_focus_hour_end) : '—'}
          description={t('goldenHoursDesc')}
          testId="golden-hours"
        />
        <Tile
          icon={CalendarCheck}
          label={t('peakDayOfWeek')}
          value={recorded ? overview.peak_day_of_week : '—'}
          description={t('peakDayOfWeekDesc')}
          testId="peak-weekday"
        />
        <Tile
          icon={Target}
          label={t('deepWorkRatio')}
          value={`${deepWorkRatio(overview)}%`}
          description={t('deepWorkRatioDesc')}
          testId="deep-work-ratio"
        />
        <Tile
          icon={Gauge}
          label={t('dailyVelocity')}
          value={formatDurationShort(dailyVelocity(overview))}
          description={t('dailyVelocityDesc')}
          testId="daily-velocity"
        />
      </div>
    </section>
  );
}
