// The user's profile, read by the dashboard for its daily target.
import { invoke } from '@/lib/ipc';
import type { UserProfileDto } from '@/types/ipc';

export function getProfile(): Promise<UserProfileDto> {
  return invoke<UserProfileDto>('get_profile');
}
