// Progress of the day's active time toward the daily target of the profile.

export const defaultTargetHours = 6;

export interface GoalProgress {
  targetSeconds: number;
  // Whole per cent, capped at 100.
  percent: number;
  reached: boolean;
}

// The target the profile gives, or the default for a missing, non-positive or unreadable one.
export function targetHoursFrom(profileHours: unknown): number {
  return typeof profileHours === 'number' && Number.isFinite(profileHours) && profileHours > 0
    ? profileHours
    : defaultTargetHours;
}

export function goalProgress(activeSeconds: number, targetHours: number): GoalProgress {
  const targetSeconds = Math.max(1, targetHours * 3600);
  return {
    targetSeconds,
    percent: Math.min(100, Math.round((activeSeconds / targetSeconds) * 100)),
    reached: activeSeconds >= targetSeconds,
  };
}
