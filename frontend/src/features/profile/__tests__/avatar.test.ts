import { describe, expect, test } from 'vitest';
import { fitAvatar } from '@/features/profile/avatar';
import { readTarget } from '@/features/profile/components/daily-target';

describe('avatar fitting', () => {
  test.each([
    [4000, 3000, 256, 192],
    [100, 400, 64, 256],
    [200, 150, 200, 150],
    [1000, 1000, 256, 256],
    [257, 257, 256, 256],
    [256, 256, 256, 256],
    [3000, 1, 256, 1],
    [1, 3000, 1, 256],
    [300, 299, 256, 255],
    [1, 1, 1, 1],
  ])('%i×%i → %i×%i', (width, height, w, h) => {
    expect(fitAvatar({ width, height })).toEqual({ width: w, height: h });
  });
});

describe('daily target slider reading', () => {
  test.each([
    ['7.5', 7.5],
    ['2', 2],
    ['12', 12],
    ['', 8],
    ['abc', 8],
  ])('%j reads %s', (value, hours) => {
    expect(readTarget(value)).toBe(hours);
  });
});
