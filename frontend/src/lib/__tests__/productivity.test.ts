import { describe, expect, it } from 'vitest';
import { flowLabel, productivePercentage } from '@/lib/productivity';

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
