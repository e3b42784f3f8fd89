// The enterprise commands: the device's enrolment state, and an upload of everything pending.
import { invoke } from '@/lib/ipc';
import { useCommand } from '@/lib/use-command';
import type { EnterpriseStatus } from '@/types/ipc';

export function getEnterpriseStatus(): Promise<EnterpriseStatus> {
  return invoke<EnterpriseStatus>('get_enterprise_status');
}

export function useEnterpriseStatus() {
  return useCommand(getEnterpriseStatus, [], { failure: 'Failed to load enterprise status:' });
}

// Resolves with the number of intervals uploaded.
export function enterpriseSyncNow(): Promise<number> {
  return invoke<number>('enterprise_sync_now');
}
