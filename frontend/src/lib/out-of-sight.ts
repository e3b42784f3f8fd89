// Whether an item of the page is out of sight: wholly above or below the scrolling main area that
// holds it (what is scrolled above it lies under the sticky header), or the window when no such
// area does. `item` is the anchor's box as it is now.
export function outOfSight(item: DOMRect, anchor: Element): boolean {
  const area = anchor.closest('main')?.getBoundingClientRect() ?? { top: 0, bottom: window.innerHeight };
  return item.bottom <= area.top || item.top >= area.bottom;
}
