import { describe, expect, it } from 'vitest';
import { dayLengthMs, sliceBox } from '@/components/day-charts/slice-geometry';

// A day as the page asks for it: local midnight to 23:59:59.999 (fixed numbers, no zone needed).
const dayStart = 1_000_000_000_000;
const dayLength = dayLengthMs(dayStart, dayStart + 86_400_000 - 1);
const at = (hours: number, minutes = 0, seconds = 0) => dayStart + ((hours * 60 + minutes) * 60 + seconds) * 1000;
const pct = (ms: number) => (ms / dayLength) * 100;

describe('sliceBox', () => {
  it.each([
    {
      name: 'an interval inside the day sits at its own place',
      interval: { start_time: at(9), end_time: at(10), duration_seconds: 3600 },
      box: { leftPct: pct(at(9) - dayStart), widthPct: pct(3_600_000) },
    },
    {
      name: 'one that began the evening before starts at the left edge with its part of the day',
      interval: { start_time: dayStart - 600_000, end_time: at(0, 20), duration_seconds: 1800 },
      box: { leftPct: 0, widthPct: pct(1_200_000) },
    },
    {
      name: 'one that runs past the end of the day is cut at the right edge',
      interval: { start_time: at(23, 30), end_time: at(24, 30), duration_seconds: 3600 },
      box: { leftPct: pct(at(23, 30) - dayStart), widthPct: pct(dayLength - (at(23, 30) - dayStart)) },
    },
    {
      name: 'a stored end an hour past a 600-second duration is drawn 605 seconds long',
      interval: { start_time: at(12), end_time: at(13, 10), duration_seconds: 600 },
      box: { leftPct: pct(at(12) - dayStart), widthPct: pct(605_000) },
    },
    {
      name: 'an end within the five-second slack is kept',
      interval: { start_time: at(12), end_time: at(12, 10, 3), duration_seconds: 600 },
      box: { leftPct: pct(at(12) - dayStart), widthPct: pct(603_000) },
    },
    {
      name: 'a one-second interval is still a quarter per cent wide',
      interval: { start_time: at(8), end_time: at(8, 0, 1), duration_seconds: 1 },
      box: { leftPct: pct(at(8) - dayStart), widthPct: 0.25 },
    },
  ])('$name', ({ interval, box }) => {
    const got = sliceBox(interval, dayStart, dayLength);
    expect(got).not.toBeNull();
    expect(got!.leftPct).toBeCloseTo(box.leftPct, 9);
    expect(got!.widthPct).toBeCloseTo(box.widthPct, 9);
  });

  it.each([
    {
      name: 'wholly before the day',
      interval: { start_time: dayStart - 7200_000, end_time: dayStart - 3600_000, duration_seconds: 3600 },
    },
    { name: 'wholly after the day', interval: { start_time: at(24, 10), end_time: at(24, 20), duration_seconds: 600 } },
    {
      name: 'ending exactly at the day start',
      interval: { start_time: dayStart - 60_000, end_time: dayStart, duration_seconds: 60 },
    },
    { name: 'an end before its start', interval: { start_time: at(10), end_time: at(9), duration_seconds: 0 } },
  ])('draws nothing for an interval $name', ({ interval }) => {
    expect(sliceBox(interval, dayStart, dayLength)).toBeNull();
  });

  it('never divides by a day of no length', () => {
    expect(dayLengthMs(5, 5)).toBe(1);
    expect(dayLengthMs(5, 2)).toBe(1);
  });
});
