// An action that runs once at a time (an export): while it runs the button shows it is busy, and
// a second press, a double click's included, does nothing instead of starting it again.
import { useCallback, useRef, useState } from 'react';

export function useBusyAction(action: () => void | Promise<void>) {
  const [busy, setBusy] = useState(false);
  // Set at once: the second click of a double click may come before the page draws again.
  const running = useRef(false);
  const run = useCallback(async () => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      await action();
    } finally {
      running.current = false;
      setBusy(false);
    }
  }, [action]);
  return { busy, run };
}
