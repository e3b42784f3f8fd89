import { ArrowLeftRight, Clock, Coffee, Flame, Globe, Monitor, TrendingUp, type LucideIcon } from 'lucide-react';
import { FigureCard, switchGradient } from '@/components/ui/figure-card';
import { keyFigures, type FigureId } from '@/features/dashboard/utils/key-figures';
import { useLanguage } from '@/lib/i18n/use-language';
import type { DashboardSummary } from '@/types/ipc';

const looks: Record<FigureId, { icon: LucideIcon; gradient?: string }> = {
  active: { icon: Clock, gradient: 'from-blue-600 via-indigo-600 to-indigo-700' },
  idle: { icon: Coffee, gradient: 'from-amber-500 via-orange-500 to-orange-600' },
  focus: { icon: TrendingUp, gradient: 'from-emerald-500 via-teal-600 to-emerald-700' },
  streak: { icon: Flame, gradient: 'from-rose-600 via-pink-600 to-purple-700' },
  topApp: { icon: Monitor, gradient: 'from-purple-600 via-indigo-600 to-purple-800' },
  topSite: { icon: Globe, gradient: 'from-cyan-500 via-sky-500 to-blue-600' },
  switching: { icon: ArrowLeftRight },
};

export function KeyFigures({ summary }: { summary: DashboardSummary | undefined }) {
  const { t } = useLanguage();
  return (
    // Seven in a row from a 1280 px window: the cards' labels and values wrap between words there.
    <div className="grid grid-cols-2 gap-3 sm:grid-cols-3 lg:grid-cols-4 xl:grid-cols-7" data-testid="key-figures">
      {keyFigures(summary, t).map((figure) => (
        <FigureCard
          key={figure.id}
          testId={`figure-${figure.id}`}
          label={t(figure.labelKey)}
          icon={looks[figure.id].icon}
          gradient={looks[figure.id].gradient}
          style={figure.id === 'switching' ? switchGradient : undefined}
          value={figure.value}
          valueTitle={figure.valueTitle}
          caption={figure.caption}
          captionTitle={figure.captionTitle}
          domain={figure.id === 'topSite'}
          sevenInRow
        />
      ))}
    </div>
  );
}
