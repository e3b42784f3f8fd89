import { Target } from 'lucide-react';
import { useLanguage } from '@/lib/i18n/use-language';

const ticks = [2, 4, 6, 8, 10, 12];

// The slider's reading as hours; 8 when it cannot be read as a number.
export function readTarget(value: string): number {
  const hours = Number.parseFloat(value);
  return Number.isFinite(hours) ? hours : 8;
}

// The daily work target: a chip with the value and a slider of half-hour steps from 2 to 12.
export function DailyTarget({ hours, onChange }: { hours: number; onChange: (hours: number) => void }) {
  const { t } = useLanguage();
  return (
    <div className="space-y-2">
      <div className="flex items-center justify-between gap-2">
        <label htmlFor="daily-target" className="flex items-center gap-1.5 text-sm font-semibold">
          <Target className="h-4 w-4 text-theme-accent" aria-hidden />
          {t('dailyTarget')}
        </label>
        <span
          className="rounded-full border border-theme-accent-border bg-theme-accent-subtle px-2.5 py-0.5 text-xs font-semibold text-theme-accent tabular-nums"
          data-testid="target-chip"
        >
          {hours} {t('hoursPerDay')}
        </span>
      </div>
      <input
        id="daily-target"
        type="range"
        min="2"
        max="12"
        step="0.5"
        value={hours}
        onChange={(event) => onChange(readTarget(event.target.value))}
        className="w-full accent-[var(--theme-accent)]"
        data-testid="target-slider"
      />
      <div className="flex justify-between text-[10px] text-slate-500 dark:text-slate-400">
        {ticks.map((tick) => (
          <span key={tick}>{tick}h</span>
        ))}
      </div>
    </div>
  );
}
