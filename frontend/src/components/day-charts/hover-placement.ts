// Where a hover card goes for a hovered item: centred above it, below it when there is no room
// above, always inside the window. The card is drawn at a fixed window position so that no chart
// box clips it; its size is fixed per chart and never measured.

export interface Box {
  left: number;
  top: number;
  width: number;
  bottom: number;
}

export interface CardSize {
  width: number;
  height: number;
}

export interface Viewport {
  width: number;
  height: number;
}

export interface CardPosition {
  left: number;
  top: number;
}

// Room kept free above the cards for the sticky header, and at the window's edges.
const kHeaderRoom = 64;
const kEdge = 16;
const kGap = 10;

export const kTimelineCard: CardSize = { width: 280, height: 135 };
export const kHourlyCard: CardSize = { width: 220, height: 160 };
export const kReportDayCard: CardSize = { width: 250, height: 220 };

export function placeHoverCard(box: Box, card: CardSize, viewport: Viewport): CardPosition {
  const centre = box.left + box.width / 2;
  const left = Math.max(kEdge, Math.min(viewport.width - card.width - kEdge, centre - card.width / 2));
  let top = box.top - card.height - kGap;
  if (top < kHeaderRoom) top = box.bottom + kGap;
  if (top + card.height > viewport.height - kEdge) {
    top = Math.max(kHeaderRoom, viewport.height - card.height - kEdge);
  }
  return { left, top };
}

// The window's size as the hover cards see it.
export function currentViewport(): Viewport {
  return { width: window.innerWidth, height: window.innerHeight };
}
