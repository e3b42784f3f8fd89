// Epoch milliseconds of the first recorded interval, or null when nothing is recorded.
import { invoke } from '@/lib/ipc';

export function getEarliestTimestamp(): Promise<number | null> {
  return invoke<number | null>('get_earliest_timestamp');
}
