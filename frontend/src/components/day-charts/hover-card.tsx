import { useRef, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { placeInWindow, type CardSize } from '@/lib/hover-placement';
import { outOfSight } from '@/lib/out-of-sight';
import { usePlaceWhileScrolling } from '@/lib/use-place-while-scrolling';

// A hover card at a fixed window position, above everything and outside every chart box, so
// nothing clips it. It takes no pointer input, so it never steals the hover from its item. It is
// placed from its item's box as the item is now: when it opens, by the height it really has (so
// a tall card never covers the item it describes), and again whenever anything scrolls or the
// window changes size, so it stays by its item (a focused item scrolled into view after its focus
// event included) and hides while the item is out of sight (under the sticky header too). Screen
// readers hear its text when it changes.
export function HoverCard({
  anchor,
  card,
  children,
  testId,
}: {
  anchor: Element;
  card: CardSize;
  children: ReactNode;
  testId: string;
}) {
  const element = useRef<HTMLDivElement>(null);
  usePlaceWhileScrolling(() => {
    const shown = element.current;
    if (!shown) return;
    const item = anchor.getBoundingClientRect();
    const { left, top } = placeInWindow(item, { width: card.width, height: shown.offsetHeight || card.height });
    shown.style.left = `${left}px`;
    shown.style.top = `${top}px`;
    shown.style.visibility = outOfSight(item, anchor) ? 'hidden' : '';
  });
  return createPortal(
    <div
      ref={element}
      role="tooltip"
      aria-live="polite"
      className="pointer-events-none fixed z-50 rounded-xl border border-white/10 bg-slate-900/95 p-3 text-xs text-slate-100 shadow-xl backdrop-blur"
      style={{ width: card.width }}
      data-testid={testId}
    >
      {children}
    </div>,
    document.body,
  );
}
