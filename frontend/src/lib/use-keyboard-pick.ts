// Keyboard access to a chart's items: the chart is one tab stop; while it has focus the arrow
// keys (and Home, End) pick an item, which shows the same card as a pointer over it.
import { useRef, type FocusEvent, type KeyboardEvent } from 'react';

const steps: Record<string, number> = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 };

// `selector` finds the items inside the chart element, in order; `onPick` gets the picked item's
// index and element, or nulls when the chart loses focus or has no item.
export function useKeyboardPick(selector: string, onPick: (index: number | null, element: Element | null) => void) {
  const current = useRef(0);
  const pick = (chart: HTMLElement, wanted: number) => {
    const items = chart.querySelectorAll(selector);
    if (items.length === 0) {
      onPick(null, null);
      return;
    }
    const index = Math.max(0, Math.min(wanted, items.length - 1));
    current.current = index;
    onPick(index, items[index]);
  };
  return {
    tabIndex: 0,
    onFocus: (event: FocusEvent<HTMLElement>) => {
      if (event.target === event.currentTarget) pick(event.currentTarget, current.current);
    },
    onBlur: () => onPick(null, null),
    onKeyDown: (event: KeyboardEvent<HTMLElement>) => {
      let wanted: number;
      if (event.key in steps) wanted = current.current + steps[event.key];
      else if (event.key === 'Home') wanted = 0;
      else if (event.key === 'End') wanted = Number.MAX_SAFE_INTEGER;
      else return;
      event.preventDefault();
      pick(event.currentTarget, wanted);
    },
  };
}
