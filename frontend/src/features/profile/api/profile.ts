// The user's profile: read once per visit, written back whole.
import { invoke } from '@/lib/ipc';
import type { UserProfileDto } from '@/types/ipc';

export const emptyProfile: UserProfileDto = {
  name: '',
  role: '',
  company: '',
  bio: '',
  avatar_base64: '',
  daily_target_hours: 8,
};

export function getProfile(): Promise<UserProfileDto> {
  return invoke<UserProfileDto>('get_profile');
}

export function saveProfile(profile: UserProfileDto): Promise<void> {
  return invoke<void>('save_profile', { profile });
}
