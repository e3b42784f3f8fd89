import { useLayoutEffect, useRef, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { placeInWindow, type Box, type CardSize } from '@/lib/hover-placement';

// A hover card at a fixed window position, above everything and outside every chart box, so
// nothing clips it. It takes no pointer input, so it never steals the hover from its item. It is
// placed for `card` first and then again by the height it really has, so a tall card never
// covers the item it describes. Screen readers hear its text when it changes.
export function HoverCard({
  anchor,
  card,
  children,
  testId,
}: {
  anchor: Box;
  card: CardSize;
  children: ReactNode;
  testId: string;
}) {
  const element = useRef<HTMLDivElement>(null);
  const first = placeInWindow(anchor, card);
  useLayoutEffect(() => {
    const shown = element.current;
    if (!shown) return;
    const real = placeInWindow(anchor, { width: card.width, height: shown.offsetHeight });
    shown.style.left = `${real.left}px`;
    shown.style.top = `${real.top}px`;
  });
  return createPortal(
    <div
      ref={element}
      role="tooltip"
      aria-live="polite"
      className="pointer-events-none fixed z-50 rounded-xl border border-white/10 bg-slate-900/95 p-3 text-xs text-slate-100 shadow-xl backdrop-blur"
      style={{ left: first.left, top: first.top, width: card.width }}
      data-testid={testId}
    >
      {children}
    </div>,
    document.body,
  );
}
