// Starts the harness in HTTP mode on a fresh data folder and talks to it; stops it again.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

export async function startHarness({ nowMs, timeZone }) {
  const dataDir = mkdtempSync(join(tmpdir(), 'quorlane-e2e-'));
  const child = spawn(
    process.env.QUORLANE_HARNESS,
    ['--data-dir', dataDir, '--now-ms', String(nowMs), '--http', '127.0.0.1:0'],
    { stdio: ['ignore', 'pipe', 'inherit'], env: { ...process.env, TZ: timeZone } },
  );
  const baseUrl = await new Promise((resolve, reject) => {
    createInterface({ input: child.stdout }).once('line', (line) => {
      const match = /^listening (http:\/\/127\.0\.0\.1:\d+)$/.exec(line);
      if (match) resolve(match[1]);
      else reject(new Error(`unexpected first line: ${line}`));
    });
    child.once('exit', (code) => reject(new Error(`harness ended early with ${code}`)));
  });
  async function ipc(command, args = {}) {
    const response = await fetch(`${baseUrl}/ipc/${command}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(args),
    });
    const frame = await response.json();
    if ('err' in frame) throw new Error(`${command}: ${frame.err}`);
    return frame.ok;
  }
  return {
    baseUrl,
    ipc,
    stop() {
      child.kill('SIGTERM');
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}
