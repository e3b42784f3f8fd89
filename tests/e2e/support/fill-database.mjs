// Fills the data folder of a program that is not running with days before today: the harness
// records a realistic working day for each through its tracker events, the way the program
// records them, then saves the profile, writes the backup file if asked, and ends with the
// shutdown flush.
// Usage: node fill-database.mjs --harness <quorlane-harness> --data <folder> --days N
//          [--skip K] [--profile NAME] [--backup FILE]
// records the N days before the K most recent ones (K = 0: up to yesterday) into
// <folder>/Quorlane/quorlane.db; TZ sets what "local" means.
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { parseArgs } from 'node:util';
import { realisticDay } from './realistic-day.mjs';

const { values: options } = parseArgs({
  options: {
    harness: { type: 'string' },
    data: { type: 'string' },
    days: { type: 'string' },
    skip: { type: 'string', default: '0' },
    profile: { type: 'string', default: '' },
    backup: { type: 'string' },
  },
});
const days = Number(options.days);
const skip = Number(options.skip);
const dayMs = 86_400_000;

// Local midnight `back` days before today.
function midnightBefore(back) {
  const day = new Date();
  day.setHours(0, 0, 0, 0);
  day.setDate(day.getDate() - back);
  return day.getTime();
}

const requests = [];
const oldest = skip + days;
for (let back = oldest; back > skip; back--) {
  const { events } = realisticDay(midnightBefore(back) + 8 * 3600_000, { seed: back, switches: 150 });
  for (const event of events) {
    requests.push(['harness_set_now', { nowMs: event.timestamp_ms }], ['harness_event', event]);
  }
}
requests.push(['harness_set_now', { nowMs: midnightBefore(0) - dayMs / 24 }]);
requests.push([
  'save_profile',
  {
    profile: {
      name: options.profile, role: 'Engineer', company: 'Morlith', bio: '', avatar_base64: '',
      daily_target_hours: 6,
    },
  },
]);

if (options.backup) requests.push(['export_backup_data', {}]);

const child = spawn(
  options.harness,
  ['--data-dir', options.data, '--now-ms', String(midnightBefore(oldest)), '--stdio'],
  { stdio: ['pipe', 'pipe', 'inherit'] },
);
const answered = new Promise((resolve, reject) => {
  let count = 0;
  createInterface({ input: child.stdout }).on('line', (line) => {
    const frame = JSON.parse(line);
    if ('err' in frame) reject(new Error(`request ${frame.id}: ${frame.err}`));
    if (options.backup && frame.id === requests.length - 1) writeFileSync(options.backup, frame.ok);
    if (++count === requests.length) resolve();
  });
  child.once('exit', (code) => reject(new Error(`the harness ended early with ${code}`)));
});
child.stdin.write(
  requests.map(([cmd, args], id) => JSON.stringify({ id, cmd, args })).join('\n') + '\n',
);
await answered;
const ended = new Promise((resolve) => child.once('exit', resolve));
child.stdin.end(JSON.stringify({ id: requests.length, cmd: 'harness_exit', args: {} }) + '\n');
const code = await ended;
if (code !== 0) throw new Error(`the harness ended with ${code}`);
