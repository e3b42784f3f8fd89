import { Fragment, useLayoutEffect, useRef, useState } from 'react';
import { FullTextCard } from '@/components/ui/full-text-card';

// Lines broken between words, a word wider than the box cut with an ellipsis. The box reaches a
// little above and below its lines, without taking room, so that Vietnamese marks stacked over a
// line's capitals are not cut with the word.
export const wrapCut = '-my-0.5 overflow-hidden py-0.5 text-ellipsis';

// A domain's lines break after its dots (and between words, for a name that is no domain), never
// inside a part between two dots, not even at a hyphen: each part is kept whole, and one wider
// than the box is cut like a word.
function withDotBreaks(text: string) {
  return text.split(/(\s+)/).map((word, i) => (
    <Fragment key={i}>
      {/\s/.test(word)
        ? word
        : word.split(/(?<=\.)/).map((part, j) => (
            <Fragment key={j}>
              {j > 0 && <wbr />}
              <span className="whitespace-nowrap">{part}</span>
            </Fragment>
          ))}
    </Fragment>
  ));
}

// Text cut to its box: one line, or with `wrap` as many lines as it needs, broken between words
// only, where a word wider than the box is cut instead of broken; with `domain` (and `wrap`) it
// breaks only after its dots, where a part wider than the box is cut. When it is cut, the full
// text shows on hover (its tooltip, `title` when given) and on keyboard focus, in a card over the
// window: it takes focus then, and is named by its whole text. Whether it is cut is measured on
// the text as it always looks, so focus never changes it; and a text keeps its tab stop while it
// has focus, whatever it measures.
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
  const fit = wrap ? wrapCut : 'truncate';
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
