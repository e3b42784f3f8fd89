// @vitest-environment jsdom
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DayRange, PeriodicReport } from '@/types/ipc';
import { makeSummary } from '@/testing/data-generators';

// Every report request waits until the test answers it.
const pending: { days: DayRange[]; answer: (report: PeriodicReport) => void }[] = [];
vi.mock('@/lib/ipc', () => ({
  invoke: (command: string, args: { startMs: number; endMs: number; days: DayRange[] }) =>
    command === 'get_periodic_report'
      ? new Promise((answer) => pending.push({ days: args.days, answer }))
      : Promise.resolve(null),
  onEvent: () => () => {},
}));

// jsdom measures nothing; the cut-text helper only needs the observer to exist.
vi.stubGlobal(
  'ResizeObserver',
  class {
    observe() {}
    disconnect() {}
  },
);

const { ReportsView } = await import('@/features/reports/components/reports-view');
const { clearPageCaches } = await import('@/lib/page-caches');

function report(days: DayRange[], activeSeconds: number): PeriodicReport {
  return {
    start_ms: days[0].start_ms,
    end_ms: days[days.length - 1].end_ms,
    summary: makeSummary({ total_active_seconds: activeSeconds }),
    daily_stats: days.map((day) => ({
      ...day,
      active_seconds: 0,
      idle_seconds: 0,
      top_app: null,
      categories: {},
      longest_core_work_streak_seconds: 0,
      context_switches_count: 0,
      context_switching_rate: 0,
    })),
    daily_average_active_seconds: 0,
    peak_day_label: null,
    peak_day_active_seconds: 0,
  };
}

async function answerLast(activeSeconds: number) {
  const request = pending[pending.length - 1];
  await act(async () => request.answer(report(request.days, activeSeconds)));
}

const spinner = () => screen.queryByTestId('report-loading');
const activeValue = () => screen.getByTestId('report-active-value').textContent;

afterEach(() => {
  cleanup();
  clearPageCaches();
  pending.length = 0;
});

describe('the current period', () => {
  it('spins while nothing of it is cached yet', async () => {
    render(<ReportsView />);
    expect(spinner()).not.toBeNull();
    await answerLast(3600);
    expect(spinner()).toBeNull();
    expect(activeValue()).toBe('1h 0m');
  });

  it('shows its cached figures without the spinner while they are refreshed', async () => {
    render(<ReportsView />);
    await answerLast(3600);
    cleanup();

    render(<ReportsView />);
    expect(pending).toHaveLength(2);
    expect(activeValue()).toBe('1h 0m');
    expect(spinner()).toBeNull();
    expect(screen.getByTestId('report-body').getAttribute('aria-busy')).toBe('false');

    await answerLast(7200);
    expect(activeValue()).toBe('2h 0m');
    expect(spinner()).toBeNull();
  });

  it('spins again once the cache is emptied', async () => {
    render(<ReportsView />);
    await answerLast(3600);
    await act(async () => screen.getByTestId('report-today').click());
    expect(spinner()).toBeNull();
    act(() => clearPageCaches());
    await act(async () => screen.getByTestId('report-today').click());
    expect(spinner()).not.toBeNull();
  });
});
