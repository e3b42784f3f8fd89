// @vitest-environment jsdom
// The reports view on canned program replies: week and month windows from local midnights
// (Berlin's March change, a leap February), labels and title, the cache of past periods, a slow
// reply for another window, and the failed and empty forms.
import { act, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { makePeriodicReport, type ReportArgs } from '@/testing/data-generators';
import type { Reply } from '@/testing/fake-ipc';
import { openView, renderPage, resetPage, settle } from '@/testing/render-page';

vi.mock('@/lib/ipc', () => import('@/testing/fake-ipc').then((m) => m.ipcStandIn));

afterEach(resetPage);

async function reports(nowMs: number, replies: Record<string, Reply>) {
  const { fake } = await renderPage({ nowMs, replies });
  await openView('reports');
  return fake;
}

// A report from `build` for every asked window.
const answering =
  (build: (args: ReportArgs) => ReturnType<typeof makePeriodicReport>): Reply =>
  (args) => ({ ok: build(args as unknown as ReportArgs) });

const berlinMidnight = (y: number, m: number, d: number) =>
  Date.UTC(y, m - 1, d) - (m >= 4 && m <= 10 ? 2 : 1) * 3600_000;
const text = (id: string) => screen.getByTestId(id).textContent;
const button = (id: string) => screen.getByTestId(id) as HTMLButtonElement;

async function click(id: string) {
  act(() => screen.getByTestId(id).click());
  await settle();
}

function asked(fake: Awaited<ReturnType<typeof reports>>): ReportArgs[] {
  return fake.callsOf('get_periodic_report').map((c) => c.args as unknown as ReportArgs);
}

it('the week of 2 June 2025: window, days, labels and title', async () => {
  const fake = await reports(Date.UTC(2025, 5, 4, 10), {
    get_periodic_report: answering((args) => makePeriodicReport(args, [3600, 7200, 5400])),
  });
  expect(text('report-title')).toContain('Weekly (Jun 2 – Jun 8, 2025)');
  const [args] = asked(fake);
  expect(args.startMs).toBe(berlinMidnight(2025, 6, 2));
  expect(args.endMs).toBe(berlinMidnight(2025, 6, 9) - 1);
  expect(args.days.map((d) => d.day_label)).toEqual([
    'Mon (2/6)',
    'Tue (3/6)',
    'Wed (4/6)',
    'Thu (5/6)',
    'Fri (6/6)',
    'Sat (7/6)',
    'Sun (8/6)',
  ]);
  expect(args.days[6].date_str).toBe('2025-06-08');
  expect(text('report-peak-value')).toContain('Tue (3/6)');
  expect(screen.getAllByTestId('report-day-column').map((c) => c.dataset.peak)).toEqual([
    'false',
    'true',
    'false',
    'false',
    'false',
    'false',
    'false',
  ]);
  expect(button('report-next').disabled).toBe(true);
});

it("the week of Berlin's March change keeps seven local days, the last one 23 hours long", async () => {
  const fake = await reports(Date.UTC(2025, 2, 27, 10), {
    get_periodic_report: answering((args) => makePeriodicReport(args)),
  });
  expect(text('report-title')).toContain('Weekly (Mar 24 – Mar 30, 2025)');
  const [args] = asked(fake);
  expect(args.days.map((d) => (d.end_ms + 1 - d.start_ms) / 3600_000)).toEqual([24, 24, 24, 24, 24, 24, 23]);
  expect(args.days[6].start_ms).toBe(Date.UTC(2025, 2, 29, 23));
  expect(args.days[6].end_ms).toBe(Date.UTC(2025, 2, 30, 22) - 1);
});

it('February 2024 has 29 days labelled 1 to 29, and a month step from the 31st lands in the next month', async () => {
  const fake = await reports(Date.UTC(2024, 2, 31, 10), {
    get_periodic_report: answering((args) => makePeriodicReport(args)),
  });
  await click('period-month');
  expect(text('report-title')).toContain('March 2024');
  await click('report-prev');
  expect(text('report-title')).toContain('February 2024');
  const february = asked(fake).at(-1)!;
  expect(february.days).toHaveLength(29);
  expect(february.days.map((d) => d.day_label)).toEqual(Array.from({ length: 29 }, (_, i) => String(i + 1)));
  expect(february.startMs).toBe(Date.UTC(2024, 0, 31, 23));
  expect(screen.getAllByTestId('report-day-label')[28].textContent).toContain('29');
  await click('report-next');
  expect(text('report-title')).toContain('March 2024');
});

it('a past week is asked for once; the current one is shown from the cache and asked again', async () => {
  const fake = await reports(Date.UTC(2025, 5, 4, 10), {
    get_periodic_report: answering((args) => makePeriodicReport(args, [3600])),
  });
  expect(text('report-title')).toContain('Jun 2 –');
  await click('report-prev');
  expect(text('report-title')).toContain('May 26 –');
  expect(text('report-active-value')).toContain('1h 0m');
  await click('report-today');
  expect(text('report-title')).toContain('Jun 2 –');
  await click('report-prev');
  expect(text('report-title')).toContain('May 26 –');
  expect(text('report-active-value')).toContain('1h 0m');
  const starts = asked(fake).map((a) => new Date(a.startMs).toISOString().slice(0, 10));
  expect(starts).toEqual(['2025-06-01', '2025-05-25', '2025-06-01']);

  // Leaving the tab keeps the cache: the past week comes back without a command.
  await openView('dashboard');
  await openView('reports');
  await click('report-prev');
  expect(text('report-active-value')).toContain('1h 0m');
  expect(asked(fake).filter((a) => a.startMs === berlinMidnight(2025, 5, 26))).toHaveLength(1);
});

it("a slow reply for the week left behind never shows under the next week's title", async () => {
  const current = berlinMidnight(2025, 6, 2);
  const fake = await reports(Date.UTC(2025, 5, 4, 10), { get_periodic_report: 'hold' });
  expect(screen.queryByTestId('report-loading')).not.toBeNull();
  fake.reply(
    'get_periodic_report',
    answering((args) => makePeriodicReport(args, args.startMs === current ? [7200, 7200, 7200] : [1800])),
  );
  await click('report-prev');
  expect(text('report-active-value')).toContain('30m');
  const slow = fake.held[0].args as unknown as ReportArgs;
  await act(async () => fake.release('get_periodic_report', { ok: makePeriodicReport(slow, [7200, 7200, 7200]) }));
  await settle();
  // The reply lands in the cache, not on the screen.
  expect(text('report-active-value')).toBe('30m');
  expect(screen.getByTestId('report-body').getAttribute('data-report-window')).toBe(
    `${berlinMidnight(2025, 5, 26)}_${current - 1}`,
  );
  await click('report-next');
  expect(text('report-active-value')).toContain('6h 0m');
});

it('the figures left behind are marked as loading, to the eye and to a reader, under the new title', async () => {
  const fake = await reports(Date.UTC(2025, 5, 4, 10), {
    get_periodic_report: answering((args) => makePeriodicReport(args, [7200, 7200, 7200])),
  });
  const body = screen.getByTestId('report-body');
  const marks = () => ({
    busy: body.getAttribute('aria-busy'),
    dimmed: body.classList.contains('opacity-50'),
    spinner: screen.queryByTestId('report-loading') !== null,
  });
  expect(marks()).toEqual({ busy: 'false', dimmed: false, spinner: false });
  fake.reply('get_periodic_report', 'hold');
  for (const step of ['report-prev', 'period-month']) {
    await click(step);
    expect(text('report-active-value')).toContain('6h 0m');
    expect(marks(), step).toEqual({ busy: 'true', dimmed: true, spinner: true });
  }
  for (const held of [...fake.held]) {
    const args = held.args as unknown as ReportArgs;
    await act(async () => fake.release('get_periodic_report', { ok: makePeriodicReport(args, [1800]) }));
  }
  await settle();
  expect(text('report-title')).toBe('May 2025');
  expect(text('report-active-value')).toBe('30m');
  expect(marks()).toEqual({ busy: 'false', dimmed: false, spinner: false });
});

it('a failed load shows the empty form; with no data previous is never disabled', async () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  await reports(Date.UTC(2025, 5, 4, 10), { get_periodic_report: { err: 'database is locked' } });
  expect(screen.queryByTestId('report-loading')).toBeNull();
  expect(text('report-peak-value')).toBe('—');
  expect(text('report-focus-value')).toBe('—');
  expect(text('report-apps')).toContain('No applications recorded in this period');
  expect(button('report-prev').disabled).toBe(false);
});

it('a failed load keeps the report shown before, caches nothing and clears the spinner', async () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  const lastWeek = berlinMidnight(2025, 5, 26);
  const fake = await reports(Date.UTC(2025, 5, 4, 10), {
    get_periodic_report: (args) =>
      (args as unknown as ReportArgs).startMs === lastWeek
        ? { err: 'database is locked' }
        : { ok: makePeriodicReport(args as unknown as ReportArgs, [7200, 7200, 7200]) },
  });
  expect(text('report-active-value')).toContain('6h 0m');
  expect(screen.queryByTestId('report-load-failed')).toBeNull();
  await click('report-prev');
  expect(text('report-title')).toContain('May 26 –');
  expect(screen.queryByTestId('report-loading')).toBeNull();
  expect(text('report-active-value')).toContain('6h 0m');
  expect(screen.getByTestId('report-body').dataset.reportWindow).toMatch(new RegExp(`^${berlinMidnight(2025, 6, 2)}_`));
  // The user is told that the figures under the new title are not that week's.
  expect(screen.getByRole('alert').textContent).toBe(
    'The report for this period could not be loaded. The figures below belong to: Weekly (Jun 2 – Jun 8, 2025)',
  );
  await click('report-next');
  expect(screen.queryByTestId('report-load-failed')).toBeNull();
  await click('report-prev');
  expect(asked(fake).filter((a) => a.startMs === lastWeek)).toHaveLength(2);
  expect(text('report-shown-period')).toBe('Weekly (Jun 2 – Jun 8, 2025)');
});

describe('a failed load says so in the stored language', () => {
  it.each([
    { language: 'en', failed: 'The report for this period could not be loaded.', owner: 'June 2025' },
    { language: 'vi', failed: 'Không tải được báo cáo của giai đoạn này.', owner: 'June 2025' },
  ])('$language: of the month before, naming the month still shown', async ({ language, failed, owner }) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const may = berlinMidnight(2025, 5, 1);
    await renderPage({
      nowMs: Date.UTC(2025, 5, 4, 10),
      replies: {
        get_settings: { ok: { idle_threshold_seconds: 30, autostart: false, language } },
        get_periodic_report: (args) =>
          (args as unknown as ReportArgs).startMs === may
            ? { err: 'database is locked' }
            : { ok: makePeriodicReport(args as unknown as ReportArgs, [7200]) },
      },
    });
    await openView('reports');
    await click('period-month');
    await click('report-prev');
    expect(text('report-title')).toContain('May 2025');
    expect(text('report-load-failed')).toContain(failed);
    expect(text('report-shown-period')).toBe(owner);
  });

  it('with nothing shown before, it names no other period', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await reports(Date.UTC(2025, 5, 4, 10), { get_periodic_report: { err: 'database is locked' } });
    expect(text('report-load-failed')).toBe('The report for this period could not be loaded.');
    expect(screen.queryByTestId('report-shown-period')).toBeNull();
  });
});

it('previous stops at the week and the month of the first record', async () => {
  await reports(Date.UTC(2025, 5, 4, 10), {
    get_earliest_timestamp: { ok: Date.UTC(2025, 4, 28, 9) }, // Wednesday 28 May 2025
    get_periodic_report: answering((args) => makePeriodicReport(args)),
  });
  expect(text('report-title')).toContain('Jun 2 –');
  await click('report-prev');
  expect(text('report-title')).toContain('May 26 –');
  expect(button('report-prev').disabled).toBe(true);
  expect(button('report-prev').getAttribute('title')).toBe('Reached earliest recorded data');
  await click('period-month');
  expect(text('report-title')).toContain('May 2025');
  expect(button('report-prev').disabled).toBe(true);
});

describe('reports count only days with active time', () => {
  it.each([
    { name: 'a fresh install', active: [], days: 0, average: '0s' },
    { name: 'one day recorded', active: [0, 0, 5400], days: 1, average: '1h 30m' },
    { name: 'six of seven days', active: [3600, 3600, 3600, 3600, 3600, 0, 7200], days: 6, average: '1h 10m' },
  ])('$name: $days active days, the average over them', async ({ active, days, average }) => {
    await reports(Date.UTC(2025, 5, 4, 10), {
      get_periodic_report: answering((args) => makePeriodicReport(args, active)),
    });
    expect(screen.getAllByTestId('report-table-row')).toHaveLength(7);
    expect(text('report-active-days')).toBe(`${days} active days`);
    expect(text('report-active-caption')).toBe(`Across ${days} ${days === 1 ? 'day' : 'days'}`);
    expect(text('report-average-value')).toBe(average);
  });
});

it('the peak-day award carries the peakDay tooltip', async () => {
  await reports(Date.UTC(2025, 5, 4, 10), {
    get_periodic_report: answering((args) => makePeriodicReport(args, [0, 7200, 0])),
  });
  expect(screen.getByTestId('report-peak-award').getAttribute('title')).toBe('Peak Day');
});
