import type { ReactNode } from 'react';
import { createPortal } from 'react-dom';
import type { CardPosition } from '@/lib/hover-placement';

// A hover card at a fixed window position, above everything and outside every chart box, so
// nothing clips it. It takes no pointer input, so it never steals the hover from its item.
export function HoverCard({
  position,
  width,
  children,
  testId,
}: {
  position: CardPosition;
  width: number;
  children: ReactNode;
  testId: string;
}) {
  return createPortal(
    <div
      role="tooltip"
      className="pointer-events-none fixed z-50 rounded-xl border border-white/10 bg-slate-900/95 p-3 text-xs text-slate-100 shadow-xl backdrop-blur"
      style={{ left: position.left, top: position.top, width }}
      data-testid={testId}
    >
      {children}
    </div>,
    document.body,
  );
}
