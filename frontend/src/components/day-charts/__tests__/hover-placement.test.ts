import { describe, expect, it } from 'vitest';
import {
  kHourlyCard,
  kReportDayCard,
  kTimelineCard,
  placeHoverCard,
} from '@/components/day-charts/hover-placement';

const viewport = { width: 1280, height: 800 };
const box = (left: number, top: number, width = 20, height = 24) => ({
  left,
  top,
  width,
  bottom: top + height,
});

describe('placeHoverCard', () => {
  it.each([
    {
      name: 'centred above an item in the middle of the window',
      item: box(600, 400),
      card: kTimelineCard,
      want: { left: 610 - 140, top: 400 - 135 - 10 },
    },
    {
      name: 'below an item near the top of the window',
      item: box(600, 150),
      card: kTimelineCard,
      want: { left: 470, top: 174 + 10 },
    },
    {
      name: '16 px inside the right edge',
      item: box(1270, 400),
      card: kTimelineCard,
      want: { left: 1280 - 280 - 16, top: 255 },
    },
    {
      name: '16 px inside the left edge',
      item: box(0, 400),
      card: kHourlyCard,
      want: { left: 16, top: 400 - 160 - 10 },
    },
    {
      name: 'kept above the bottom when below the item would overflow',
      item: box(600, 100, 20, 660),
      card: kHourlyCard,
      want: { left: 500, top: 800 - 160 - 16 },
    },
  ])('$name', ({ item, card, want }) => {
    expect(placeHoverCard(item, card, viewport)).toEqual(want);
  });

  it('never covers the header in a window too low for the card', () => {
    expect(placeHoverCard(box(600, 60, 20, 40), kReportDayCard, { width: 1280, height: 250 })).toEqual({
      left: 485,
      top: 64,
    });
  });

  it('keeps the left margin when the window is narrower than the card', () => {
    expect(placeHoverCard(box(100, 400), kTimelineCard, { width: 200, height: 800 }).left).toBe(16);
  });
});
