import { useCommand } from '@/lib/use-command';
import type { CurrentStatus } from '@/types/ipc';

// The live status, asked for every second and on every "activity-updated".
export function useCurrentStatus() {
  return useCommand<CurrentStatus>('get_current_status', {}, { pollMs: 1000 });
}
