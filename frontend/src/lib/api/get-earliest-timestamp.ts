// Epoch milliseconds of the first recorded interval, or null when nothing is recorded.
import { invoke } from '@/lib/ipc';
import { useCommand } from '@/lib/use-command';

export function getEarliestTimestamp(): Promise<number | null> {
  return invoke<number | null>('get_earliest_timestamp');
}

// Null until the answer is there, and for an answer that is no number.
export function useEarliestTimestamp(failure: string): number | null {
  const { data } = useCommand(getEarliestTimestamp, [], { failure });
  return typeof data === 'number' ? data : null;
}
