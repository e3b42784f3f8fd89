import { describe, expect, it } from 'vitest';
import table from '@cases/day_rules.json';
import {
  dayType,
  flowLabel,
  flowText,
  productivePercentage,
  switchRate,
  switchValue,
  type CategorySeconds,
  type DayTypeId,
} from '@/lib/day-rules';

const h = 3600;

describe('day type', () => {
  it.each<[string, CategorySeconds | null, string | null]>([
    ['no map', null, null],
    ['an empty day', {}, null],
    ['only idle time', { Idle: 9 * h }, null],
    ['7,199 s of core work', { 'Core Work': 7199 }, 'offline_day'],
    ['7,200 s of core work and nothing else', { 'Core Work': 7200 }, null],
    ['idle time does not lift a short day', { 'Core Work': 3600, Idle: 5 * h }, 'offline_day'],
    ['negative seconds count nothing', { 'Core Work': 7000, Gaming: -9000 }, 'offline_day'],
    ['four hours of development', { Development: 4 * h }, 'hard_work'],
    ['core work summed over its names', { 'Core Work': 2 * h, Design: 2 * h }, 'hard_work'],
    ['4.5 h of research and AI', { 'Research & Reading': 3 * h, 'AI / Research': 1.5 * h }, 'light_day'],
    ['exactly 4 h of communication', { Communication: 4 * h }, null],
    ['one second more', { Communication: 4 * h + 1 }, 'online_day'],
    ['leisure and games, little work', { 'Core Work': 1 * h, Entertainment: 2 * h, Gaming: 1.5 * h }, 'lazy_work'],
    ['social and video count in no group', { Social: 3 * h, 'Media / Video': 3 * h }, null],
    ['2 h core, 1 h AI', { 'Core Work': 2 * h, 'AI & LLMs': 1 * h }, 'zen_master'],
    ['and 20 minutes of talk', { 'Core Work': 2 * h, 'AI & LLMs': 1 * h, Communication: 1200 }, null],
    ['a group of 2 h breaks the balance', { 'Core Work': 2 * h, 'AI & LLMs': 2 * h }, null],
    ['core of 2.5 h is too much for zen', { 'Core Work': 2.5 * h, 'AI & LLMs': 1 * h }, null],
  ])('%s', (_name, map, expected) => {
    expect(dayType(map)).toBe(expected);
  });
});

describe('productive percentage', () => {
  it.each([
    ['no map', null, 100, 0],
    ['no active time', { 'Core Work': 100 }, 0, 0],
    ['negative active time', { 'Core Work': 100 }, -5, 0],
    ['all productive groups count', { 'Core Work': 100, Communication: 100, 'Knowledge & AI': 100 }, 400, 75],
    ['leisure counts nothing', { 'Core Work': 100, Gaming: 100 }, 200, 50],
    ['rounded to a whole number', { Design: 2 }, 3, 67],
    ['never above 100', { 'Core Work': 500 }, 400, 100],
  ])('%s', (_name, map, active, expected) => {
    expect(productivePercentage(map, active)).toBe(expected);
  });
});

describe('flow label', () => {
  it.each([
    [899, 3, 'goalMeasuring'],
    [900, 12, 'deepFlowLabel'],
    [900, 12.1, 'balancedFlowLabel'],
    [3600, 25, 'balancedFlowLabel'],
    [3600, 25.1, 'fragmentedFlowLabel'],
  ])('%s s active at %s/h reads %s', (active, rate, key) => {
    expect(flowLabel(active, rate)).toBe(key);
  });
});

// The day types by the names the program stores.
const storedName: Record<DayTypeId, string> = {
  offline_day: 'Offline Day',
  hard_work: 'Hard Work',
  light_day: 'Light Day',
  online_day: 'Online Day',
  lazy_work: 'Lazy Work',
  zen_master: 'Zen Master',
};

interface SharedCases {
  day_types: {
    name: string;
    categories: CategorySeconds;
    active_seconds: number;
    day_type: string;
    productive_percentage: number;
  }[];
  switch_rates: { active_seconds: number; switches: number; rate: number; measuring: boolean }[];
}
// JSON imports type each case apart; the table has one shape.
const cases = table as unknown as SharedCases;

describe('the case table shared with the program', () => {
  it.each(cases.day_types)('$name', (c) => {
    const active = Object.entries(c.categories)
      .filter(([name]) => name !== 'Idle')
      .reduce((total, [, seconds]) => total + seconds, 0);
    expect(active, 'the case lists its active seconds').toBe(c.active_seconds);
    const type = dayType(c.categories);
    expect(type ? storedName[type] : 'Other').toBe(c.day_type);
    expect(productivePercentage(c.categories, c.active_seconds)).toBe(c.productive_percentage);
  });

  it.each(cases.switch_rates)('$switches switches over $active_seconds s: rate $rate, measuring $measuring', (c) => {
    const rate = switchRate(c.switches, c.active_seconds);
    expect(rate).toBe(c.rate);
    expect(flowLabel(c.active_seconds, rate) === 'goalMeasuring').toBe(c.measuring);
    expect(flowText((key) => key, c.active_seconds, c.switches, rate) === 'goalMeasuring').toBe(c.measuring);
    expect(switchValue(c.active_seconds, c.switches, rate).endsWith('/h')).toBe(!c.measuring);
  });
});
