// The caption of a switching figure: "Measuring" under 15 active minutes, else the count and the
// flow label of its rate.
import { flowLabel } from '@/lib/productivity';
import type { TranslationKey } from '@/lib/i18n/keys';

export function flowText(
  t: (key: TranslationKey) => string,
  activeSeconds: number,
  switches: number,
  rate: number,
): string {
  if (activeSeconds < 900) return t('goalMeasuring');
  return `${switches} • ${t(flowLabel(activeSeconds, rate))}`;
}

// The switching figure's value: the rate once there is enough active time, else the raw count.
export function switchValue(activeSeconds: number, switches: number, rate: number): string {
  if (activeSeconds >= 900) return `${rate}/h`;
  return switches > 0 ? String(switches) : '—';
}
