import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke, onEvent } from '@/lib/ipc';

export interface CommandState<T> {
  data: T | undefined;
  error: string | undefined;
  loading: boolean;
  refetch: () => void;
}

export interface CommandOptions {
  // Calls the command again every so many milliseconds.
  pollMs?: number;
  // Calls the command again on every "activity-updated" event.
  refreshOnActivity?: boolean;
}

// Calls `command` when mounted (and when its arguments change) and keeps the answer; an error
// keeps the last data shown. Requests overlap and are not cancelled, so each carries a number and
// only the answer to the newest request is kept: a slow older answer never replaces a newer one.
export function useCommand<T>(
  command: string,
  args: Record<string, unknown> = {},
  options: CommandOptions = {},
): CommandState<T> {
  const [data, setData] = useState<T>();
  const [error, setError] = useState<string>();
  const [loading, setLoading] = useState(true);
  const argsKey = JSON.stringify(args);
  const argsRef = useRef(args);
  const latest = useRef(0);

  useEffect(() => {
    argsRef.current = args;
  });

  const refetch = useCallback(() => {
    const request = ++latest.current;
    const current = () => request === latest.current;
    invoke<T>(command, argsRef.current)
      .then((result) => {
        if (!current()) return;
        setData(result);
        setError(undefined);
      })
      .catch((e: unknown) => {
        const text = e instanceof Error ? e.message : String(e);
        console.error(`Failed to call ${command}:`, text);
        if (current()) setError(text);
      })
      .finally(() => {
        if (current()) setLoading(false);
      });
    // argsKey stands for the arguments, which are read through argsRef.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [command, argsKey]);

  const { pollMs, refreshOnActivity } = options;
  useEffect(() => {
    refetch();
    const unsubscribe = refreshOnActivity ? onEvent('activity-updated', refetch) : undefined;
    const timer = pollMs ? setInterval(refetch, pollMs) : undefined;
    return () => {
      unsubscribe?.();
      if (timer) clearInterval(timer);
    };
  }, [refetch, pollMs, refreshOnActivity]);

  return { data, error, loading, refetch };
}
