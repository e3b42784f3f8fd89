import { useLayoutEffect } from 'react';

// Runs `place` after every draw of the caller, once more when the frame is drawn (a focused item
// may be scrolled into view only then), and whenever anything scrolls or the window changes size:
// for a layer at a fixed window position that follows an item of the page.
export function usePlaceWhileScrolling(place: () => void) {
  useLayoutEffect(() => {
    place();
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
}
