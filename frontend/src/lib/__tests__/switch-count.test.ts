import { describe, expect, it } from 'vitest';
import table from '@cases/day_rules.json';
import { countSwitches } from '@/lib/switch-count';

const t0 = Date.UTC(2026, 0, 5, 9);

// One interval of `seconds` starting `startS` seconds after nine o'clock.
function row(app: string, startS: number, seconds: number, domain: string | null = null, idle = false) {
  const start_time = t0 + startS * 1000;
  return {
    app_name: app,
    site_domain: domain,
    start_time,
    end_time: start_time + seconds * 1000,
    duration_seconds: seconds,
    is_idle: idle,
  };
}

describe('client switch count', () => {
  it.each([
    ['two apps back to back', [row('Code', 0, 60), row('Slack', 60, 60)], 1],
    ['letter case is no switch', [row('Code', 0, 60), row('code', 60, 60)], 0],
    ['a gap of exactly two minutes still counts', [row('Code', 0, 60), row('Slack', 180, 60)], 1],
    ['a gap above two minutes does not', [row('Code', 0, 60), row('Slack', 181, 60)], 0],
    ['overlap counts as no gap', [row('Code', 0, 60), row('Slack', 30, 60)], 1],
    ['rows under 5 s are dropped', [row('Code', 0, 60), row('Slack', 60, 4), row('Code', 64, 60)], 0],
    ['idle rows are dropped', [row('Code', 0, 60), row('Away / Idle', 60, 30, null, true), row('Code', 90, 60)], 0],
    ['unsorted input is ordered by start', [row('Code', 120, 60), row('Code', 0, 60), row('Slack', 60, 60)], 2],
    [
      'same browser, another site',
      [row('Google Chrome', 0, 60, 'github.com'), row('Google Chrome', 60, 60, 'news.ycombinator.com')],
      1,
    ],
    [
      'same browser, domain differing in case and blanks',
      [row('Firefox', 0, 60, ' GitHub.com '), row('firefox', 60, 60, 'github.com')],
      0,
    ],
    // The pair differs by application name, so it is a switch whatever the site says.
    [
      'two browsers on the same site',
      [row('Microsoft Edge', 0, 60, 'github.com'), row('Firefox', 60, 60, 'github.com')],
      1,
    ],
    [
      'a name containing "arc" is a browser',
      [row('Search Archive', 0, 60, 'a.org'), row('Search Archive', 60, 60, 'b.org')],
      1,
    ],
    ['sites of a non-browser are ignored', [row('Code', 0, 60, 'a.org'), row('Code', 60, 60, 'b.org')], 0],
  ])('%s', (_name, rows, expected) => {
    expect(countSwitches(rows, 3600).count).toBe(expected);
  });

  it.each([
    [3600, 3, 3],
    [899, 3, 0],
    [5400, 4, 2.7],
    [3600, 0, 0],
  ])('over %s active seconds, %s switches make a rate of %s', (active, switches, rate) => {
    const rows = Array.from({ length: switches + 1 }, (_, n) => row(n % 2 ? 'Slack' : 'Code', n * 60, 60));
    expect(countSwitches(rows, active)).toEqual({ count: switches, rate });
  });
});

// The switch counts of the case table that the program's tests read too.
type Row = [app: string, startS: number, seconds: number, site?: string | null, idle?: boolean];
const shared = table as unknown as { switch_counts: { name: string; rows: Row[]; switches: number }[] };

describe('client switch count on the shared cases', () => {
  it.each(shared.switch_counts)('$name', (c) => {
    const rows = c.rows.map(([app, startS, seconds, site = null, idle = false]) =>
      row(app, startS, seconds, site, idle),
    );
    expect(countSwitches(rows, 3600).count).toBe(c.switches);
  });
});
