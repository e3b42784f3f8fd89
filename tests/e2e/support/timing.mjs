// Waits for readiness last longer on a slow or busy machine: CTest passes the factor it also
// applies to the suites' own limits.
export const timeoutScale = Number(process.env.QUORLANE_TIMEOUT_SCALE) || 1;

export function scaled(ms) {
  return ms * timeoutScale;
}

// Pauses a page's clock at `time` before the page loads. The clock runs from its install until
// the pause, so it starts well before `time`: on a busy machine the two calls can be seconds
// apart, and a pause in the clock's past fails. No page timer exists yet to fire on the way.
export async function pauseClockAt(page, time) {
  await page.clock.install({ time: time - 10 * 60_000 });
  await page.clock.pauseAt(time);
}
