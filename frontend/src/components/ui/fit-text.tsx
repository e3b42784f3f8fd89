import { Fragment, useLayoutEffect, useRef, useState } from 'react';
import { FullTextCard } from '@/components/ui/full-text-card';

// Lines broken between words, a word wider than the box cut with an ellipsis. The box reaches a
// little above and below its lines, without taking room, so that Vietnamese marks stacked over a
// line's capitals are not cut with the word.
export const wrapCut = '-my-0.5 overflow-hidden py-0.5 text-ellipsis';

// A domain's lines break after its dots first, and inside a part only when that part alone is
// wider than the box.
function withDotBreaks(text: string) {
  return text.split(/(?<=\.)/).map((part, i) => (
    <Fragment key={i}>
      {i > 0 && <wbr />}
      {part}
    </Fragment>
  ));
}

// Text cut to its box: one line, or with `wrap` as many lines as it needs, broken between words
// only, where a word wider than the box is cut instead of broken; with `domain` (and `wrap`) it is
// never cut but broken after its dots. When it is cut, the full text shows on hover (its tooltip,
// `title` when given) and on keyboard focus, in a card over the window: it takes focus then, and
// is named by its whole text. Whether it is cut is measured on the text as it always looks, so
// focus never changes it; and a text keeps its tab stop while it has focus, whatever it measures.
export function FitText({
  text,
  className = '',
  testId,
  title = text,
  wrap = false,
  domain = false,
}: {
  text: string;
  className?: string;
  testId?: string;
  title?: string;
  wrap?: boolean;
  domain?: boolean;
}) {
  const element = useRef<HTMLSpanElement>(null);
  const [cut, setCut] = useState(false);
  const [focused, setFocused] = useState<HTMLSpanElement | null>(null);
  useLayoutEffect(() => {
    const shown = element.current;
    if (!shown) return;
    const measure = () => setCut(shown.scrollWidth > shown.clientWidth + 1);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(shown);
    return () => observer.disconnect();
  }, [text]);
  const fit = wrap ? `${wrapCut} ${domain ? '[overflow-wrap:anywhere]' : ''}` : 'truncate';
  const stop = cut || focused !== null;
  return (
    <span
      ref={element}
      className={`block ${fit} ${className}`}
      title={title}
      tabIndex={stop ? 0 : undefined}
      role={stop ? 'group' : undefined}
      aria-label={stop ? title : undefined}
      onFocus={(event) => setFocused(event.currentTarget)}
      onBlur={() => setFocused(null)}
      data-cut={cut}
      data-testid={testId}
    >
      {domain ? withDotBreaks(text) : text}
      {focused && cut && <FullTextCard anchor={focused} text={title} />}
    </span>
  );
}
