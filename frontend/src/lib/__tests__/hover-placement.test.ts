import { describe, expect, it } from 'vitest';
import { hourlyCard, placeHoverCard, reportDayCard, timelineCard } from '@/lib/hover-placement';

const box = (left: number, top: number, width = 20, height = 40) => ({ left, top, width, height });

describe('hover card placement in a 1280 x 800 window', () => {
  it.each([
    ['centred above an item in the middle', box(630, 400), timelineCard, { left: 500, top: 255 }],
    ['kept 16 px inside on the left', box(0, 400), timelineCard, { left: 16, top: 255 }],
    ['kept 16 px inside on the right', box(1270, 400), timelineCard, { left: 984, top: 255 }],
    ['under an item near the top', box(630, 150), timelineCard, { left: 500, top: 200 }],
    ['at exactly 64 it stays above', box(630, 209), timelineCard, { left: 500, top: 64 }],
    ['pulled up when below would overflow', box(630, 60, 20, 700), hourlyCard, { left: 530, top: 624 }],
    ['a report day centred above its column', box(600, 400, 20, 24), reportDayCard, { left: 485, top: 170 }],
  ])('%s', (_name, item, card, expected) => {
    expect(placeHoverCard(item, card, 1280, 800)).toEqual(expected);
  });

  it('never goes above 64 in a window too low for the card', () => {
    expect(placeHoverCard(box(100, 30), hourlyCard, 1280, 200).top).toBe(64);
    expect(placeHoverCard(box(600, 60), reportDayCard, 1280, 250)).toEqual({ left: 485, top: 64 });
  });

  it('keeps the left margin when the window is narrower than the card', () => {
    expect(placeHoverCard(box(100, 400), timelineCard, 200, 800).left).toBe(16);
  });
});
