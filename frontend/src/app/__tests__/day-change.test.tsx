// @vitest-environment jsdom
// Another day chosen while the program answers slowly: the dashboard and the activity history keep
// the old date above the old figures until the new day's answer comes, then show both of the new
// day at once; a failed answer leaves the old day whole.
import { act, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { intervalAt, makeSummary, wholeTimeline } from '@/testing/data-generators';
import type { FakeIpc } from '@/testing/fake-ipc';
import { openView, renderPage, resetPage, settle } from '@/testing/render-page';

vi.mock('@/lib/ipc', () => import('@/testing/fake-ipc').then((m) => m.ipcStandIn));

afterEach(resetPage);

// Wednesday 4 June 2025, 15:00 in Berlin.
const now = Date.UTC(2025, 5, 4, 13);

// Three days of June, each with figures of its own: active time, top application, intervals.
const days: Record<number, { date: string; active: string; topApp: string; intervals: number }> = {
  2: { date: 'Mon, Jun 2, 2025', active: '3h 20m', topApp: 'Slack', intervals: 2 },
  3: { date: 'Tue, Jun 3, 2025', active: '7h 53m', topApp: 'Visual Studio Code', intervals: 4 },
  4: { date: 'Wed, Jun 4, 2025', active: '6h 51m', topApp: 'Google Chrome', intervals: 3 },
};

function dayOf(args: Record<string, unknown>) {
  return new Date(args.startMs as number).getDate();
}

function summaryOf(args: Record<string, unknown>) {
  const day = days[dayOf(args)];
  const [hours, minutes] = day.active.split(/h |m/).map(Number);
  const seconds = hours * 3600 + minutes * 60;
  return makeSummary({
    total_active_seconds: seconds,
    top_apps: [{ name: day.topApp, category: 'Core Work', total_seconds: seconds, percentage: 100, session_count: 1 }],
  });
}

function timelineOf(args: Record<string, unknown>) {
  const start = args.startMs as number;
  const count = days[dayOf(args)].intervals;
  return wholeTimeline(Array.from({ length: count }, (_, n) => intervalAt(start + (8 + n) * 3600_000, 600)));
}

const views = [
  {
    tab: 'dashboard',
    figures: (day: (typeof days)[number]) => ({ 'figure-active-value': day.active, 'figure-topApp-value': day.topApp }),
  },
  { tab: 'activity', figures: (day: (typeof days)[number]) => ({ 'history-total-value': String(day.intervals) }) },
];

// The date and the figures the view shows.
function shown(figures: Record<string, string>) {
  return {
    date: screen.getByTestId('day-date').textContent,
    ...Object.fromEntries(Object.keys(figures).map((id) => [id, screen.getByTestId(id).textContent])),
  };
}

function expected(day: number, view: (typeof views)[number]) {
  return { date: days[day].date, ...view.figures(days[day]) };
}

async function press(id: string) {
  act(() => screen.getByTestId(id).click());
  await settle();
}

async function openDay(tab: string) {
  const { fake } = await renderPage({
    nowMs: now,
    replies: {
      get_dashboard_summary: (args) => ({ ok: summaryOf(args) }),
      get_day_timeline: (args) => ({ ok: timelineOf(args) }),
    },
  });
  if (tab !== 'dashboard') await openView(tab);
  return fake;
}

// Answers the held day question: the one asked last, for the day it names.
function answerHeld(fake: FakeIpc) {
  const held = fake.held.filter((call) => call.command === 'get_dashboard_summary');
  for (const call of held) call.settle({ ok: summaryOf(call.args) });
}

describe('another day while the answer is slow', () => {
  const steps = [
    { step: 'Previous Day', first: [], press: 'prev-day', from: 4, to: 3, nextDisabled: false },
    { step: 'Next Day', first: ['prev-day', 'prev-day'], press: 'next-day', from: 2, to: 3, nextDisabled: false },
    { step: 'Today', first: ['prev-day', 'prev-day'], press: 'today', from: 2, to: 4, nextDisabled: true },
  ];
  for (const view of views) {
    it.each(steps)(`${view.tab}: $step keeps the old date with the old figures`, async (step) => {
      const fake = await openDay(view.tab);
      for (const id of step.first) await press(id);
      expect(shown(view.figures(days[step.from]))).toEqual(expected(step.from, view));

      fake.reply('get_dashboard_summary', 'hold');
      await press(step.press);
      await settle(4000);
      expect(fake.held.some((call) => dayOf(call.args) === step.to)).toBe(true);
      expect(shown(view.figures(days[step.from]))).toEqual(expected(step.from, view));
      // The navigation is already on the chosen day.
      expect((screen.getByTestId('next-day') as HTMLButtonElement).disabled).toBe(step.nextDisabled);

      await act(async () => answerHeld(fake));
      await settle();
      expect(shown(view.figures(days[step.to]))).toEqual(expected(step.to, view));
    });
  }

  it('a failed answer leaves the old day whole, and the next step goes on from the chosen day', async () => {
    const fake = await openDay('dashboard');
    const today = expected(4, views[0]);
    fake.reply('get_dashboard_summary', 'hold');
    await press('prev-day');
    await act(async () => fake.release('get_dashboard_summary', { err: 'database is locked' }));
    await settle();
    expect(shown(views[0].figures(days[4]))).toEqual(today);
    expect(screen.queryByTestId('refresh-spinning')).toBeNull();

    fake.reply('get_dashboard_summary', (args) => ({ ok: summaryOf(args) }));
    await press('prev-day');
    expect(shown(views[0].figures(days[2]))).toEqual(expected(2, views[0]));
  });
});
