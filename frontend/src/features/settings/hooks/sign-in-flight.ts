// The one sign-in that may be under way. It outlives the settings view: a view shown again while
// the browser still waits shows the same connecting state and its outcome, and never starts a
// second sign-in, which would fail on the busy loopback port.
import { startGoogleAuth } from '@/features/settings/api/cloud-drive';
import type { GoogleAuthResult } from '@/types/ipc';

let pending: Promise<GoogleAuthResult> | undefined;

export function signInUnderWay(): Promise<GoogleAuthResult> | undefined {
  return pending;
}

// Starts a sign-in unless one is under way; either way returns the one under way.
export function beginSignIn(): Promise<GoogleAuthResult> {
  if (pending) return pending;
  const started = startGoogleAuth();
  pending = started;
  const done = () => {
    if (pending === started) pending = undefined;
  };
  started.then(done, done);
  return started;
}
