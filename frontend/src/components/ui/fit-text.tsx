import { useLayoutEffect, useRef, useState } from 'react';

// One line of text cut to its box. When it is cut, the full text shows on hover (its tooltip) and
// on keyboard focus (it can take focus then, and wraps while focused).
export function FitText({ text, className = '', testId }: { text: string; className?: string; testId?: string }) {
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
  return (
    <span
      ref={element}
      className={`block truncate focus:break-words focus:whitespace-normal ${className}`}
      title={text}
      tabIndex={cut ? 0 : undefined}
      data-cut={cut}
      data-testid={testId}
    >
      {text}
    </span>
  );
}
