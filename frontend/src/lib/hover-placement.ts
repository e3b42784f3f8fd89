// Where a chart's hover card goes: centred above the hovered item, kept 16 px inside the window
// sideways (the left edge wins in a window narrower than the card), moved under the item near the
// top of the window and pulled up near its bottom. The card is drawn at a fixed window position so
// that no chart box clips it; its size is fixed per chart and never measured.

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

export interface CardPosition {
  left: number;
  top: number;
}

export const timelineCard: CardSize = { width: 280, height: 135 };
export const hourlyCard: CardSize = { width: 220, height: 160 };
export const reportDayCard: CardSize = { width: 250, height: 220 };

const margin = 16;
const gap = 10;
// Room kept free above the cards for the sticky header.
const topLimit = 64;

export function placeHoverCard(item: Box, card: CardSize, windowWidth: number, windowHeight: number): CardPosition {
  const centred = item.left + item.width / 2 - card.width / 2;
  const left = Math.max(margin, Math.min(centred, windowWidth - card.width - margin));
  let top = item.top - card.height - gap;
  if (top < topLimit) top = item.top + item.height + gap;
  if (top + card.height > windowHeight - margin) {
    top = Math.max(topLimit, windowHeight - card.height - margin);
  }
  return { left, top };
}

// The card's place for `item` in the window as it is now.
export function placeInWindow(item: Box, card: CardSize): CardPosition {
  return placeHoverCard(item, card, window.innerWidth, window.innerHeight);
}
