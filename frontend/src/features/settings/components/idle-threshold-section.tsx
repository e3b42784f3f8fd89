// The six idle thresholds; none is highlighted when the stored value is another one.
import { Timer } from 'lucide-react';
import { SectionCard } from '@/features/settings/components/section-card';
import { idleThresholds } from '@/features/settings/lib/settings-rules';
import { useLanguage } from '@/lib/i18n/use-language';

export function IdleThresholdSection({
  threshold,
  onChoose,
}: {
  threshold: number;
  onChoose: (seconds: number) => void;
}) {
  const { t } = useLanguage();
  return (
    <SectionCard
      testId="idle-section"
      icon={<Timer className="h-5 w-5" aria-hidden />}
      title={t('trackingSectionTitle')}
      subtitle={t('idleThresholdDesc')}
    >
      <div className="grid grid-cols-3 gap-2 sm:grid-cols-6">
        {idleThresholds.map(({ seconds, amount, unit }) => {
          const selected = seconds === threshold;
          return (
            <button
              key={seconds}
              type="button"
              onClick={() => onChoose(seconds)}
              aria-pressed={selected}
              data-testid={`threshold-${seconds}`}
              data-selected={selected}
              className={`rounded-xl border px-2 py-2.5 text-sm font-medium transition-colors ${
                selected
                  ? 'border-theme-accent bg-theme-accent text-white dark:text-slate-950'
                  : 'border-theme-border text-slate-700 hover:bg-slate-500/10 dark:text-slate-300'
              }`}
            >
              {`${amount} ${t(unit)}`}
            </button>
          );
        })}
      </div>
    </SectionCard>
  );
}
