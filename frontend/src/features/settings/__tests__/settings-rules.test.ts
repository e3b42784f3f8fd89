// The settings view's pure rules: the local-time backup file name across zones, the badge
// letter, the shown error text and the enrolment flags.
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  accountBadgeLetter,
  backupFileName,
  errorText,
  isEnrolled,
  isPauseLocked,
} from '@/features/settings/lib/settings-rules';
import type { EnterpriseStatus } from '@/types/ipc';

afterEach(() => {
  vi.unstubAllEnvs();
});

describe('backupFileName', () => {
  it.each([
    ['America/New_York', '2025-03-05T19:03:09Z', 'quorlane_backup_20250305_140309.qlbak'],
    // Already 5 March locally while UTC is still on 4 March.
    ['Asia/Ho_Chi_Minh', '2025-03-04T17:30:00Z', 'quorlane_backup_20250305_003000.qlbak'],
    // Still 31 December locally while UTC has reached the new year.
    ['America/Los_Angeles', '2026-01-01T07:59:59Z', 'quorlane_backup_20251231_235959.qlbak'],
    // The hour after the spring change in Berlin reads 03, never 02.
    ['Europe/Berlin', '2026-03-29T01:00:00Z', 'quorlane_backup_20260329_030000.qlbak'],
    ['UTC', '2026-01-05T00:00:00Z', 'quorlane_backup_20260105_000000.qlbak'],
  ])('in %s at %s', (zone, instant, expected) => {
    vi.stubEnv('TZ', zone);
    expect(backupFileName(new Date(instant))).toBe(expected);
  });
});

describe('accountBadgeLetter', () => {
  it.each([
    ['name first', 'ana', 'zoe@example.com', 'A'],
    ['address without a name', null, 'zoe@example.com', 'Z'],
    ['empty name falls to the address', '', 'bob@example.com', 'B'],
    ['neither', null, null, 'G'],
    ['both empty', '', '', 'G'],
    ['accented', 'émile', null, 'É'],
    ['a character beyond the basic plane stays whole', '𝒜lex', null, '𝒜'],
    ['not a letter', '1password', null, '1'],
  ])('%s', (_case, name, email, expected) => {
    expect(accountBadgeLetter(name, email)).toBe(expected);
  });
});

describe('errorText', () => {
  it.each([
    ['a text as it comes', 'Hết thời gian chờ', 'Hết thời gian chờ'],
    ['an error message', new Error('Upload failed: 503'), 'Upload failed: 503'],
    ['an error without message', new Error(''), 'Sync failed'],
    ['anything else', { code: 7 }, 'Sync failed'],
    ['nothing', undefined, 'Sync failed'],
  ])('%s', (_case, error, expected) => {
    expect(errorText(error, 'Sync failed')).toBe(expected);
  });
});

describe('enrolment flags', () => {
  const status = (is_enrolled: boolean, allow_pause: boolean): EnterpriseStatus => ({
    is_enrolled,
    organization_name: null,
    server_url: null,
    employee_token_masked: null,
    last_sync_time: null,
    pending_count: 0,
    allow_pause,
    sync_interval_seconds: 300,
  });
  it.each([
    ['no status yet', undefined, false, false],
    ['not enrolled, even with pausing refused', status(false, false), false, false],
    ['enrolled, pausing allowed', status(true, true), true, false],
    ['enrolled, pausing refused', status(true, false), true, true],
  ])('%s', (_case, value, enrolled, locked) => {
    expect(isEnrolled(value)).toBe(enrolled);
    expect(isPauseLocked(value)).toBe(locked);
  });
});
