/// <reference types="node" />
// Every reading command's real answer, from the harness over a small recorded fixture, against
// the record types/ipc.ts declares for it. Runs where QUORLANE_HARNESS names the built harness
// (the build's test run sets it).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { replyShapes, shapeDifferences, type Kind } from '@/types/ipc-shapes';

const harness = process.env.QUORLANE_HARNESS;
const day = Date.UTC(2026, 2, 3); // a Tuesday, midnight UTC
const hour = 3_600_000;
const now = day + 86_400_000 + 11 * hour; // the next day, late morning

// Two days of an editor, a browser on a site and a chat, with an idle spell, so that every list
// of the answers holds at least one entry; the second day's last window stays open.
function fixtureEvents(): Record<string, unknown>[] {
  const events: Record<string, unknown>[] = [];
  for (const start of [day + 9 * hour, now - 2 * hour]) {
    const windows: [string, string][] = [
      ['code', 'main.cpp - Visual Studio Code'],
      ['chrome', 'Pull requests · GitHub - Google Chrome'],
      ['slack', 'general - Slack'],
      ['code', 'notes.md - Visual Studio Code'],
    ];
    windows.forEach(([process_name, window_title], n) =>
      events.push({
        type: 'Sample',
        process_name,
        window_title,
        window_state: 'normal',
        timestamp_ms: start + n * 20 * 60_000,
        monitor_count: 1,
      }),
    );
    events.push({ type: 'IdleStarted', timestamp_ms: start + 85 * 60_000 });
    events.push({ type: 'IdleEnded', timestamp_ms: start + 95 * 60_000 });
  }
  return events;
}

// The harness on standard input and output: one request a line, answers matched by id.
function startHarness(path: string, dataDir: string) {
  const child = spawn(path, ['--data-dir', dataDir, '--now-ms', String(now), '--stdio'], {
    stdio: ['pipe', 'pipe', 'inherit'],
    env: { ...process.env, TZ: 'UTC' },
  });
  const waiting = new Map<number, (frame: { ok?: unknown; err?: unknown }) => void>();
  createInterface({ input: child.stdout }).on('line', (line) => {
    const frame = JSON.parse(line) as { id: number; ok?: unknown; err?: unknown };
    waiting.get(frame.id)?.(frame);
  });
  let nextId = 0;
  const call = (cmd: string, args: Record<string, unknown> = {}): Promise<unknown> =>
    new Promise((resolve, reject) => {
      const id = ++nextId;
      waiting.set(id, (frame) =>
        'err' in frame ? reject(new Error(`${cmd}: ${String(frame.err)}`)) : resolve(frame.ok),
      );
      child.stdin.write(`${JSON.stringify({ id, cmd, args })}\n`);
    });
  // Resolves once the harness has exited, so that its own last writes into the data folder are
  // done before the folder is removed.
  const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));
  const stop = (): Promise<void> => {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
    return exited;
  };
  return { call, stop };
}

describe.skipIf(!harness)('the program answers in the shapes the page declares', () => {
  // Made when the suite runs, not when it is collected: a skipped suite collects too, and runs no
  // afterAll to remove it.
  let dataDir = '';
  let program: ReturnType<typeof startHarness>;
  const replies = new Map<string, unknown>();

  beforeAll(async () => {
    dataDir = mkdtempSync(join(tmpdir(), 'quorlane-shapes-'));
    program = startHarness(harness ?? '', dataDir);
    for (const event of fixtureEvents()) {
      await program.call('harness_set_now', { nowMs: event.timestamp_ms });
      await program.call('harness_event', event);
    }
    await program.call('harness_set_now', { nowMs: now });
    await program.call('save_company_info', {
      company: { name: 'Acme', logo_url: '', website_url: 'https://acme.example' },
    });
    const today = { startMs: now - 11 * hour, endMs: now + 13 * hour - 1 };
    const days = [day, day + 86_400_000].map((start, n) => ({
      date_str: n ? '2026-03-04' : '2026-03-03',
      day_label: n ? 'Wed' : 'Tue',
      start_ms: start,
      end_ms: start + 86_400_000 - 1,
    }));
    const asked: [string, Record<string, unknown>][] = [
      ['get_current_status', {}],
      ['get_dashboard_summary', { ...today, deviceName: null }],
      ['get_day_timeline', { ...today, limit: 3000, deviceName: null }],
      ['get_periodic_report', { startMs: day, endMs: day + 2 * 86_400_000 - 1, days }],
      ['get_available_devices', {}],
      ['get_settings', {}],
      ['get_platform_info', {}],
      ['get_company_info', {}],
      ['get_profile', {}],
      ['get_lifetime_overview', {}],
      ['google_get_status', {}],
      ['get_enterprise_status', {}],
    ];
    for (const [cmd, args] of asked) replies.set(cmd, await program.call(cmd, args));
    replies.set(
      'get_day_timeline changeKey',
      await program.call('get_day_timeline', { ...today, limit: 3000, deviceName: null, changeKey: '' }),
    );
    const backup = await program.call('export_backup_data', { startMs: null, endMs: null });
    replies.set('import_backup_data', await program.call('import_backup_data', { jsonContent: backup }));
  }, 60_000);

  afterAll(async () => {
    await program?.stop();
    if (dataDir) rmSync(dataDir, { recursive: true, force: true });
  });

  it.each(Object.entries(replyShapes) as [string, Kind][])('%s', (cmd, kind) => {
    expect(replies.has(cmd), 'the command was asked').toBe(true);
    expect(shapeDifferences(replies.get(cmd), kind)).toEqual([]);
  });

  it('filled every list it compares, so no entry went unchecked', () => {
    const summary = replies.get('get_dashboard_summary') as Record<string, unknown[]>;
    for (const list of ['top_apps', 'top_categories', 'top_websites', 'hourly']) {
      expect(summary[list].length, list).toBeGreaterThan(0);
    }
    expect((replies.get('get_day_timeline') as unknown[]).length).toBeGreaterThan(0);
    const report = replies.get('get_periodic_report') as Record<string, unknown[]>;
    expect(report.daily_stats.length).toBeGreaterThan(0);
  });
});
