// Waits for readiness last longer on a slow or busy machine: CTest passes the factor it also
// applies to the suites' own limits.
export const timeoutScale = Number(process.env.QUORLANE_TIMEOUT_SCALE) || 1;

export function scaled(ms) {
  return ms * timeoutScale;
}
