// The user's profile, written back whole; an empty one stands for it until it is read.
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

export function saveProfile(profile: UserProfileDto): Promise<void> {
  return invoke<void>('save_profile', { profile });
}
