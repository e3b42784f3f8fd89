import { useLayoutEffect, useRef, useState } from 'react';

// Text cut to its box: one line, or with `wrap` as many lines as it needs, broken between words
// only, where a word wider than the box is cut instead of broken. When it is cut, the full text
// shows on hover (its tooltip, `title` when given) and on keyboard focus (it can take focus then,
// and wraps while focused).
// Lines broken between words, a word wider than the box cut with an ellipsis. The box reaches a
// little above and below its lines, without taking room, so that Vietnamese marks stacked over a
// line's capitals are not cut with the word.
export const wrapCut = '-my-0.5 overflow-hidden py-0.5 text-ellipsis';

export function FitText({
  text,
  className = '',
  testId,
  title = text,
  wrap = false,
}: {
  text: string;
  className?: string;
  testId?: string;
  title?: string;
  wrap?: boolean;
}) {
  const element = useRef<HTMLSpanElement>(null);
  const [cut, setCut] = useState(false);
  useLayoutEffect(() => {
    const shown = element.current;
    if (!shown) return;
    const measure = () => setCut(shown.scrollWidth > shown.clientWidth + 1);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(shown);
    return () => observer.disconnect();
  }, [text]);
  const fit = wrap ? `${wrapCut} focus:[overflow-wrap:anywhere]` : 'truncate focus:break-words focus:whitespace-normal';
  return (
    <span
      ref={element}
      className={`block ${fit} ${className}`}
      title={title}
      tabIndex={cut ? 0 : undefined}
      data-cut={cut}
      data-testid={testId}
    >
      {text}
    </span>
  );
}
