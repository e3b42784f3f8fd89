// The settings view's small rules: the backup file name, the account badge letter, the error
// text of a failed call and the idle threshold choices.
import type { EnterpriseStatus } from '@/types/ipc';

function pad2(n: number): string {
  return String(n).padStart(2, '0');
}

// quorlane_backup_YYYYMMDD_HHMMSS.qlbak in local time.
export function backupFileName(now: Date): string {
  const date = `${now.getFullYear()}${pad2(now.getMonth() + 1)}${pad2(now.getDate())}`;
  const time = `${pad2(now.getHours())}${pad2(now.getMinutes())}${pad2(now.getSeconds())}`;
  return `quorlane_backup_${date}_${time}.qlbak`;
}

// The first character (a whole code point) of the name, else of the address, upper-cased; "G"
// when both are empty.
export function accountBadgeLetter(name: string | null, email: string | null): string {
  const source = name || email || 'G';
  const [first] = Array.from(source);
  return first.toUpperCase();
}

// A rejection as the user reads it: a text as it comes, else an error's message, else `fallback`.
export function errorText(error: unknown, fallback: string): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error && error.message) return error.message;
  return fallback;
}

export const idleThresholds = [
  { seconds: 15, amount: 15, unit: 'seconds' },
  { seconds: 30, amount: 30, unit: 'seconds' },
  { seconds: 45, amount: 45, unit: 'seconds' },
  { seconds: 60, amount: 1, unit: 'minutes' },
  { seconds: 120, amount: 2, unit: 'minutes' },
  { seconds: 180, amount: 3, unit: 'minutes' },
] as const;

export function isEnrolled(status: EnterpriseStatus | undefined): boolean {
  return status?.is_enrolled === true;
}

export function isPauseLocked(status: EnterpriseStatus | undefined): boolean {
  return isEnrolled(status) && status?.allow_pause === false;
}

// Epoch milliseconds as the web view's local date and time.
export function localDateTime(epochMs: number): string {
  return new Date(epochMs).toLocaleString();
}
