// The user's profile, read by the dashboard (its daily target), the overview and the profile view.
import { invoke } from '@/lib/ipc';
import { useCommand, type CommandOptions } from '@/lib/use-command';
import type { UserProfileDto } from '@/types/ipc';

export function getProfile(): Promise<UserProfileDto> {
  return invoke<UserProfileDto>('get_profile');
}

export function useProfile(options: CommandOptions = {}) {
  return useCommand(getProfile, [], options);
}
