import { useRef } from 'react';
import { createPortal } from 'react-dom';
import { outOfSight } from '@/lib/out-of-sight';
import { usePlaceWhileScrolling } from '@/lib/use-place-while-scrolling';

const margin = 8;
const gap = 4;

// The whole of a cut text in a card over the window, just under the text (above it near the
// window's bottom), while the text has keyboard focus. The text itself keeps its shape, so that
// showing the card never changes whether it counts as cut. The card takes no pointer input and
// is hidden from screen readers, which read the whole text from the text's own name. It follows
// the text while anything scrolls and hides while the text is out of sight.
export function FullTextCard({ anchor, text }: { anchor: HTMLElement; text: string }) {
  const element = useRef<HTMLDivElement>(null);
  usePlaceWhileScrolling(() => {
    const shown = element.current;
    if (!shown) return;
    const item = anchor.getBoundingClientRect();
    shown.style.maxWidth = `${Math.min(Math.max(item.width, 240), window.innerWidth - 2 * margin)}px`;
    const left = Math.max(margin, Math.min(item.left, window.innerWidth - shown.offsetWidth - margin));
    const below = item.bottom + gap;
    const top = below + shown.offsetHeight > window.innerHeight - margin ? item.top - gap - shown.offsetHeight : below;
    shown.style.left = `${left}px`;
    shown.style.top = `${Math.max(margin, top)}px`;
    shown.style.visibility = outOfSight(item, anchor) ? 'hidden' : '';
  });
  return createPortal(
    <div
      ref={element}
      aria-hidden
      className="pointer-events-none fixed z-50 rounded-lg border border-white/10 bg-slate-900/95 px-2.5 py-1.5 text-xs leading-5 break-words text-slate-100 shadow-xl"
      data-testid="full-text-card"
    >
      {text}
    </div>,
    document.body,
  );
}
