// The live status's ticking seconds, apart from the rest of it: they change with every poll, and
// only the small pieces that print them subscribe, so a tick redraws those alone rather than the
// shell, the header or the view.
import { useSyncExternalStore } from 'react';
import type { CurrentStatus } from '@/types/ipc';

export type StatusSeconds = Pick<CurrentStatus, 'elapsed_seconds' | 'current_idle_seconds'>;

export interface StatusClock {
  read: () => StatusSeconds | undefined;
  subscribe: (listener: () => void) => () => void;
}

export function createStatusClock() {
  let seconds: StatusSeconds | undefined;
  const listeners = new Set<() => void>();
  return {
    read: () => seconds,
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    // Tells the subscribers only when a value moved.
    set(next: StatusSeconds) {
      if (
        seconds?.elapsed_seconds === next.elapsed_seconds &&
        seconds.current_idle_seconds === next.current_idle_seconds
      ) {
        return;
      }
      seconds = { elapsed_seconds: next.elapsed_seconds, current_idle_seconds: next.current_idle_seconds };
      listeners.forEach((listener) => listener());
    },
  };
}

// One of the ticking values: the clock's latest, or `fallback` (the status's own) until it has one.
export function useStatusSeconds(clock: StatusClock | undefined, field: keyof StatusSeconds, fallback: number): number {
  return useSyncExternalStore(clock?.subscribe ?? noSubscription, () => clock?.read()?.[field] ?? fallback);
}

const noSubscription = () => () => {};
