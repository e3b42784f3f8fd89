// Starts quorlane-harness in HTTP mode on 127.0.0.1 with its own data folder and clock, and
// drives it: commands, tracker events, the fake opener. Stops it and removes the folder.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

// `dataDir` reuses the folder of an earlier run (the caller then removes it); `providerUrl` sends
// the cloud-drive requests to a fake provider; `env` adds to the harness's environment.
export async function startHarness(nowMs, { dataDir: reused, providerUrl, env = {} } = {}) {
  const dataDir = reused ?? mkdtempSync(join(tmpdir(), 'quorlane-e2e-'));
  const provider = providerUrl ? ['--provider-url', providerUrl] : [];
  const child = spawn(
    process.env.QUORLANE_HARNESS,
    ['--data-dir', dataDir, '--now-ms', String(nowMs), ...provider, '--http', '127.0.0.1:0'],
    { stdio: ['ignore', 'pipe', 'inherit'], env: { ...process.env, TZ: process.env.TZ ?? 'UTC', ...env } },
  );
  // A test that fails before it stops the harness still takes it and its folder along on exit.
  const cleanup = () => {
    child.kill('SIGTERM');
    if (!reused) rmSync(dataDir, { recursive: true, force: true });
  };
  process.once('exit', cleanup);
  const baseUrl = await new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.once('line', (line) => {
      const match = /^listening (http:\/\/127\.0\.0\.1:\d+)$/.exec(line);
      if (match) resolve(match[1]);
      else reject(new Error(`unexpected first line: ${line}`));
    });
    child.once('exit', (code) => reject(new Error(`harness ended early with ${code}`)));
  });

  async function ipc(command, args = {}) {
    const response = await fetch(`${baseUrl}/ipc/${encodeURIComponent(command)}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(args),
    });
    const frame = await response.json();
    if ('err' in frame) throw new Error(`${command}: ${frame.err}`);
    return frame.ok;
  }

  // The program's clock moves to `timestampMs`, then a window of `processName` comes to the front.
  async function sampleAt(timestampMs, processName, title, windowState = 'normal') {
    await ipc('harness_set_now', { nowMs: timestampMs });
    await ipc('harness_event', {
      type: 'Sample',
      process_name: processName,
      window_title: title,
      window_state: windowState,
      timestamp_ms: timestampMs,
      monitor_count: 1,
    });
  }

  return {
    baseUrl,
    dataDir,
    ipc,
    sampleAt,
    stop() {
      process.off('exit', cleanup);
      cleanup();
    },
    // The program's shutdown flush, then its exit; the data folder stays.
    async exit() {
      const ended = new Promise((resolve) => child.once('exit', resolve));
      await ipc('harness_exit');
      await ended;
    },
  };
}

// A working morning: editor, browser on a few sites, chat, a short break, a video. Returns the
// time of the last sample.
export async function recordMorning(harness, startMs) {
  const minute = 60_000;
  const plan = [
    [0, 'code', 'main.cpp - quorlane - Visual Studio Code'],
    [42, 'firefox', 'std::expected - cppreference.com — Mozilla Firefox'],
    [55, 'code', 'store.cpp - quorlane - Visual Studio Code'],
    [110, 'slack', 'general | Morlith - Slack'],
    [125, 'firefox', 'Pull request #412 · morlith/quorlane · GitHub — Mozilla Firefox'],
    [150, 'chrome', 'ChatGPT - Google Chrome'],
    [170, 'code', 'report.cpp - quorlane - Visual Studio Code'],
    [230, 'firefox', 'Lo-fi beats - YouTube — Mozilla Firefox'],
    [245, 'code', 'dashboard.tsx - quorlane - Visual Studio Code'],
  ];
  let last = startMs;
  for (const [at, process, title] of plan) {
    last = startMs + at * minute;
    await harness.sampleAt(last, process, title);
  }
  await harness.ipc('harness_event', { type: 'IdleStarted', timestamp_ms: last + 30 * minute });
  await harness.ipc('harness_set_now', { nowMs: last + 40 * minute });
  await harness.ipc('harness_event', { type: 'IdleEnded', timestamp_ms: last + 40 * minute });
  await harness.sampleAt(last + 41 * minute, 'code', 'dashboard.tsx - quorlane - Visual Studio Code');
  return last + 41 * minute;
}
