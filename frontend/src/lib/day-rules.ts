// The rules that turn a day's figures into what the views say about it: the category groups,
// the day type, the productive share, and when a switching rate means something. The program
// applies the same rules to the daily caches; tests/cases/day_rules.json holds the cases both
// sides must answer alike.
import type { TranslationKey } from '@/lib/i18n/keys';

// Below this many active seconds (15 minutes) a switching rate says nothing yet.
export const switchRateFromSeconds = 900;
// Activity shorter than this is no block of its own for the switch count.
export const shortestBlockSeconds = 5;
// Two blocks further apart than this are no switch.
export const switchGapMs = 120_000;

// The categories each group of the day rules sums.
export const categoryGroups = {
  core: ['Core Work', 'Development', 'Productivity', 'Design'],
  ai: ['AI & LLMs', 'AI / Research'],
  research: ['Research & Reading', 'Knowledge & AI'],
  communication: ['Communication'],
  leisure: ['Leisure & Social', 'Entertainment'],
  gaming: ['Gaming'],
} as const satisfies Record<string, readonly string[]>;

// The groups whose time counts as productive.
const productiveGroups = ['core', 'ai', 'research', 'communication'] as const;

export type CategorySeconds = Record<string, number>;

export type DayTypeId = 'offline_day' | 'hard_work' | 'light_day' | 'online_day' | 'lazy_work' | 'zen_master';

function groupSeconds(map: CategorySeconds, group: keyof typeof categoryGroups): number {
  return categoryGroups[group].reduce((total, name) => total + (map[name] ?? 0), 0);
}

// The day type that a day's category totals earn; null when it earns none (or has no active time).
export function dayType(map: CategorySeconds | null | undefined): DayTypeId | null {
  if (!map) return null;
  const active = Object.entries(map)
    .filter(([name, seconds]) => name !== 'Idle' && seconds > 0)
    .reduce((total, [, seconds]) => total + seconds, 0);
  if (active === 0) return null;
  if (active < 7200) return 'offline_day';

  const core = groupSeconds(map, 'core');
  const ai = groupSeconds(map, 'ai');
  const research = groupSeconds(map, 'research');
  const communication = groupSeconds(map, 'communication');
  const leisure = groupSeconds(map, 'leisure');
  const gaming = groupSeconds(map, 'gaming');

  if (core >= 14_400) return 'hard_work';
  if (research + ai >= 16_200) return 'light_day';
  if (communication + leisure > 14_400) return 'online_day';
  if (core < 5400 && leisure + gaming > 10_800) return 'lazy_work';
  if (core >= 3600 && core < 9000) {
    const others = [ai, research, communication, leisure];
    const balanced =
      others.every((s) => s < 7200) &&
      others.some((s) => s > 0) &&
      others.filter((s) => s > 0).every((s) => s >= 1800 && s < 7200);
    if (balanced) return 'zen_master';
  }
  return null;
}

// The productive groups' share of the active time, as a whole percentage capped at 100.
export function productivePercentage(
  map: CategorySeconds | null | undefined,
  activeSeconds: number | null | undefined,
): number {
  if (!map || !activeSeconds || activeSeconds <= 0) return 0;
  const productive = productiveGroups.reduce((total, group) => total + groupSeconds(map, group), 0);
  return Math.min(100, Math.round((productive / activeSeconds) * 100));
}

// Whether the active time is long enough for a switching rate.
export function hasSwitchRate(activeSeconds: number): boolean {
  return activeSeconds >= switchRateFromSeconds;
}

// Switches per active hour with one decimal; 0 until the rate means something.
export function switchRate(switches: number, activeSeconds: number): number {
  if (!hasSwitchRate(activeSeconds) || switches <= 0) return 0;
  return Math.round((switches / (activeSeconds / 3600)) * 10) / 10;
}

export function flowLabel(activeSeconds: number, ratePerHour: number): TranslationKey {
  if (!hasSwitchRate(activeSeconds)) return 'goalMeasuring';
  if (ratePerHour <= 12) return 'deepFlowLabel';
  if (ratePerHour <= 25) return 'balancedFlowLabel';
  return 'fragmentedFlowLabel';
}

// The caption of a switching figure: "Measuring" under 15 active minutes, else the count and the
// flow label of its rate.
export function flowText(
  t: (key: TranslationKey) => string,
  activeSeconds: number,
  switches: number,
  rate: number,
): string {
  if (!hasSwitchRate(activeSeconds)) return t('goalMeasuring');
  return `${switches} • ${t(flowLabel(activeSeconds, rate))}`;
}

// The switching figure's value: the rate once there is enough active time, else the raw count.
export function switchValue(activeSeconds: number, switches: number, rate: number): string {
  if (hasSwitchRate(activeSeconds)) return `${rate}/h`;
  return switches > 0 ? String(switches) : '—';
}
