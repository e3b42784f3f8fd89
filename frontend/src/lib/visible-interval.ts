// A repeating timer that runs only while the page can be seen. A window sent to the tray hides
// the page; nothing it draws or polls then reaches anyone, so the timer stops and starts again
// when the page is shown (`onShown` runs at that moment, for a refresh that cannot wait a tick).
// Returns the stop function.
export function visibleInterval(tick: () => void, ms: number, onShown?: () => void): () => void {
  let timer: ReturnType<typeof setInterval> | undefined;
  const start = () => {
    if (timer === undefined) timer = setInterval(tick, ms);
  };
  const stop = () => {
    clearInterval(timer);
    timer = undefined;
  };
  const onChange = () => {
    if (document.visibilityState === 'hidden') {
      stop();
    } else if (timer === undefined) {
      start();
      onShown?.();
    }
  };
  if (document.visibilityState !== 'hidden') start();
  document.addEventListener('visibilitychange', onChange);
  return () => {
    stop();
    document.removeEventListener('visibilitychange', onChange);
  };
}
