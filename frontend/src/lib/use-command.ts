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
}

// Calls `command` when mounted, again on every "activity-updated" and every `pollMs`, and keeps
// the latest answer; an error keeps the last data shown. Replies are never cancelled: whichever
// arrives last is kept.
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
  argsRef.current = args;

  const refetch = useCallback(() => {
    invoke<T>(command, argsRef.current)
      .then((result) => {
        setData(result);
        setError(undefined);
      })
      .catch((e: unknown) => {
        const text = e instanceof Error ? e.message : String(e);
        console.error(`Failed to call ${command}:`, text);
        setError(text);
      })
      .finally(() => setLoading(false));
  }, [command, argsKey]);

  useEffect(() => {
    refetch();
    const unsubscribe = onEvent('activity-updated', refetch);
    const timer = options.pollMs ? setInterval(refetch, options.pollMs) : undefined;
    return () => {
      unsubscribe();
      if (timer) clearInterval(timer);
    };
  }, [refetch, options.pollMs]);

  return { data, error, loading, refetch };
}
