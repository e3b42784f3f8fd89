// The productive percentage of a day and the label of a switching rate.
import type { CategorySeconds } from '@/lib/day-type';
import type { TranslationKey } from '@/lib/i18n/keys';

const productiveCategories = [
  'Core Work',
  'Development',
  'Productivity',
  'Design',
  'AI & LLMs',
  'AI / Research',
  'Research & Reading',
  'Knowledge & AI',
  'Communication',
];

export function productivePercentage(
  map: CategorySeconds | null | undefined,
  activeSeconds: number | null | undefined,
): number {
  if (!map || !activeSeconds || activeSeconds <= 0) return 0;
  const productive = productiveCategories.reduce((total, name) => total + (map[name] ?? 0), 0);
  return Math.min(100, Math.round((productive / activeSeconds) * 100));
}

// Below 15 active minutes a rate says nothing yet.
export function flowLabel(activeSeconds: number, ratePerHour: number): TranslationKey {
  if (activeSeconds < 900) return 'goalMeasuring';
  if (ratePerHour <= 12) return 'deepFlowLabel';
  if (ratePerHour <= 25) return 'balancedFlowLabel';
  return 'fragmentedFlowLabel';
}
