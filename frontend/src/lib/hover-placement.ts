// Where a chart's hover card goes: centred above the hovered item, kept 16 px inside the window
// sideways, moved under the item near the top of the window and pulled up near its bottom.

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface CardSize {
  width: number;
  height: number;
}

export const timelineCard: CardSize = { width: 280, height: 135 };
export const hourlyCard: CardSize = { width: 220, height: 160 };

const margin = 16;
const gap = 10;
const topLimit = 64;

export function placeHoverCard(
  item: Box,
  card: CardSize,
  windowWidth: number,
  windowHeight: number,
): { left: number; top: number } {
  const centred = item.left + item.width / 2 - card.width / 2;
  const left = Math.min(Math.max(centred, margin), windowWidth - card.width - margin);
  let top = item.top - card.height - gap;
  if (top < topLimit) top = item.top + item.height + gap;
  if (top + card.height > windowHeight - margin) {
    top = Math.max(topLimit, windowHeight - card.height - margin);
  }
  return { left, top };
}
