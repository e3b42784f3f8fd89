// The page in a real browser against the harness: the live status it shows follows the recorded
// activity, through the one-second poll and through the "activity-updated" event.
// Needs QUORLANE_HARNESS (the harness binary) and QUORLANE_FRONTEND (the page's folder, whose
// node_modules hold playwright-core); drives Debian's /usr/bin/chromium.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

const require = createRequire(join(process.env.QUORLANE_FRONTEND, 'package.json'));
const { chromium } = require('playwright-core');

const START_MS = Date.UTC(2025, 2, 3, 9, 0, 0);
let harness;
let baseUrl;
let dataDir;
let browser;

function startHarness() {
  dataDir = mkdtempSync(join(tmpdir(), 'quorlane-e2e-'));
  harness = spawn(
    process.env.QUORLANE_HARNESS,
    ['--data-dir', dataDir, '--now-ms', String(START_MS), '--http', '127.0.0.1:0'],
    { stdio: ['ignore', 'pipe', 'inherit'], env: { ...process.env, TZ: 'UTC' } },
  );
  return new Promise((resolve, reject) => {
    const lines = createInterface({ input: harness.stdout });
    lines.once('line', (line) => {
      const match = /^listening (http:\/\/127\.0\.0\.1:\d+)$/.exec(line);
      if (match) resolve(match[1]);
      else reject(new Error(`unexpected first line: ${line}`));
    });
    harness.once('exit', (code) => reject(new Error(`harness ended early with ${code}`)));
  });
}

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

// The program's clock moves to `timestampMs`, then a window of `processName` comes to the front.
async function sampleAt(timestampMs, processName, title) {
  await ipc('harness_set_now', { nowMs: timestampMs });
  await ipc('harness_event', {
    type: 'Sample',
    process_name: processName,
    window_title: title,
    window_state: 'normal',
    timestamp_ms: timestampMs,
    monitor_count: 1,
  });
}

// Counts the events that reach the page, so a test knows when the program's cue has arrived.
function countEvents() {
  window.__eventsSeen = 0;
  const Native = window.EventSource;
  window.EventSource = class extends Native {
    constructor(...args) {
      super(...args);
      this.addEventListener('activity-updated', () => window.__eventsSeen++);
    }
  };
}

// A page whose timers stand still until the test moves them.
async function frozenPage() {
  const page = await browser.newPage();
  const now = Date.now();
  await page.addInitScript(countEvents);
  await page.clock.install({ time: now });
  await page.clock.pauseAt(now + 1000);
  await page.goto(`${baseUrl}/`);
  await page.getByTestId('status-app').waitFor();
  return page;
}

// Brings a window to the front and lets the page act on the event it causes: the page gathers
// the cues of 250 ms into one refresh, so the clock moves by exactly that much, no further.
async function sampleSeen(page, timestampMs, processName, title) {
  const seen = await page.evaluate(() => window.__eventsSeen);
  await sampleAt(timestampMs, processName, title);
  await page.waitForFunction((n) => window.__eventsSeen > n, seen);
  await page.clock.runFor(250);
}

before(async () => {
  baseUrl = await startHarness();
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
});

after(async () => {
  await browser?.close();
  harness?.kill('SIGTERM');
  if (dataDir) rmSync(dataDir, { recursive: true, force: true });
});

// The page's timers stand still but for the 250 ms that gather cues, short of the 1 s poll, so
// nothing but the program's event can refresh it.
test('an activity-updated event refreshes the status', async () => {
  const page = await frozenPage();
  const before = await page.getByTestId('status-title').textContent();

  await sampleSeen(page, START_MS + 1000, 'notepad.exe', '<b>Plan</b> for March');
  await page.getByTestId('status-title').filter({ hasText: '<b>Plan</b> for March' }).waitFor();
  assert.notEqual(before, '<b>Plan</b> for March');
  assert.equal(await page.locator('#root b').count(), 0, 'titles are text, never markup');
  await page.close();
});

// No event carries this change: only the one-second poll picks it up.
test('the status poll shows the time passing', async () => {
  const page = await frozenPage();
  await sampleSeen(page, START_MS + 2000, 'winword.exe', 'Letter to the bank');
  await page.getByTestId('status-title').filter({ hasText: 'Letter to the bank' }).waitFor();
  await page.getByTestId('status-elapsed').filter({ hasText: /^0s$/ }).waitFor();

  await ipc('harness_set_now', { nowMs: START_MS + 2000 + 65_000 });
  await page.clock.runFor(1000);
  await page.getByTestId('status-elapsed').filter({ hasText: /^1m 5s$/ }).waitFor();
  await page.close();
});
