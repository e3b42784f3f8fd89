import { describe, expect, it } from 'vitest';
import { dayType, type CategorySeconds } from '@/lib/day-type';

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
