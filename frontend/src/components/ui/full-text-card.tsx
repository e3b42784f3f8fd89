import { useLayoutEffect, useRef } from 'react';
import { createPortal } from 'react-dom';

const margin = 8;
const gap = 4;

// The whole of a cut text in a card over the window, just under the text (above it near the
// window's bottom), while the text has keyboard focus. The text itself keeps its shape, so that
// showing the card never changes whether it counts as cut. The card takes no pointer input and
// is hidden from screen readers, which read the whole text from the text's own name. It follows
// the text while anything scrolls and hides while the text is out of the window.
export function FullTextCard({ anchor, text }: { anchor: HTMLElement; text: string }) {
  const element = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const shown = element.current;
    if (!shown) return;
    const place = () => {
      const item = anchor.getBoundingClientRect();
      const width = Math.min(Math.max(item.width, 240), window.innerWidth - 2 * margin);
      shown.style.maxWidth = `${width}px`;
      const left = Math.max(margin, Math.min(item.left, window.innerWidth - shown.offsetWidth - margin));
      const below = item.bottom + gap;
      const top =
        below + shown.offsetHeight > window.innerHeight - margin ? item.top - gap - shown.offsetHeight : below;
      shown.style.left = `${left}px`;
      shown.style.top = `${Math.max(margin, top)}px`;
      shown.style.visibility = item.bottom <= 0 || item.top >= window.innerHeight ? 'hidden' : '';
    };
    place();
    // Once more when the frame is drawn: a focused text may be scrolled into view only then.
    const frame = requestAnimationFrame(place);
    const options = { capture: true, passive: true };
    window.addEventListener('scroll', place, options);
    window.addEventListener('resize', place);
    return () => {
      cancelAnimationFrame(frame);
      window.removeEventListener('scroll', place, options);
      window.removeEventListener('resize', place);
    };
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
