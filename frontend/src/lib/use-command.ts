import { useCallback, useEffect, useRef, useState } from 'react';
import { onEvent } from '@/lib/ipc';
import { reportFailure } from '@/lib/report-failure';

export interface CommandState<T> {
  data: T | undefined;
  error: string | undefined;
  loading: boolean;
  // Asks again; settles (never rejects) once this request has answered or failed.
  refetch: () => Promise<void>;
  // Replaces the kept answer, for a write whose outcome the page knows without asking.
  setData: (update: (data: T | undefined) => T | undefined) => void;
}

export interface CommandOptions {
  // Calls the command again every so many milliseconds.
  pollMs?: number;
  // Calls the command again on every "activity-updated" event.
  refreshOnActivity?: boolean;
  // Written down with the error when a call fails; without it a failure is only kept in `error`.
  failure?: string;
}

// Calls `fetch(...args)` when mounted (and when the arguments change) and keeps the answer; an
// error keeps the last data shown. Requests overlap and are not cancelled, so each carries a
// number and only the answer to the newest request is kept: a slow older answer never replaces a
// newer one. The arguments are JSON values: a change of their text is a change of request.
export function useCommand<A extends unknown[], T>(
  fetch: (...args: A) => Promise<T>,
  args: A,
  options: CommandOptions = {},
): CommandState<T> {
  const [data, setData] = useState<T>();
  const [error, setError] = useState<string>();
  const [loading, setLoading] = useState(true);
  const argsKey = JSON.stringify(args);
  const call = useRef({ fetch, failure: options.failure });
  const latest = useRef(0);

  useEffect(() => {
    call.current = { fetch, failure: options.failure };
  });

  const refetch = useCallback(() => {
    const request = ++latest.current;
    const current = () => request === latest.current;
    const { fetch: run, failure } = call.current;
    return run(...(JSON.parse(argsKey) as A))
      .then((result) => {
        if (!current()) return;
        setData(result);
        setError(undefined);
      })
      .catch((e: unknown) => {
        const text = e instanceof Error ? e.message : String(e);
        if (failure) reportFailure(failure, text);
        if (current()) setError(text);
      })
      .finally(() => {
        if (current()) setLoading(false);
      });
  }, [argsKey]);

  const { pollMs, refreshOnActivity } = options;
  useEffect(() => {
    void refetch();
    const unsubscribe = refreshOnActivity ? onEvent('activity-updated', refetch) : undefined;
    const timer = pollMs ? setInterval(refetch, pollMs) : undefined;
    return () => {
      unsubscribe?.();
      if (timer) clearInterval(timer);
    };
  }, [refetch, pollMs, refreshOnActivity]);

  return { data, error, loading, refetch, setData };
}
