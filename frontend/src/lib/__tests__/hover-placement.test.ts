import { describe, expect, it } from 'vitest';
import { hourlyCard, placeHoverCard, timelineCard } from '@/lib/hover-placement';

const box = (left: number, top: number, width = 20, height = 40) => ({ left, top, width, height });

describe('hover card placement in a 1280 x 800 window', () => {
  it.each([
    ['centred above an item in the middle', box(630, 400), timelineCard, { left: 500, top: 255 }],
    ['kept 16 px inside on the left', box(0, 400), timelineCard, { left: 16, top: 255 }],
    ['kept 16 px inside on the right', box(1270, 400), timelineCard, { left: 984, top: 255 }],
    ['under an item near the top', box(630, 150), timelineCard, { left: 500, top: 200 }],
    ['at exactly 64 it stays above', box(630, 209), timelineCard, { left: 500, top: 64 }],
    ['pulled up when below would overflow', box(630, 60, 20, 700), hourlyCard, { left: 530, top: 624 }],
  ])('%s', (_name, item, card, expected) => {
    expect(placeHoverCard(item, card, 1280, 800)).toEqual(expected);
  });

  it('never goes above 64 in a window too low for the card', () => {
    expect(placeHoverCard(box(100, 30), hourlyCard, 1280, 200).top).toBe(64);
  });
});
