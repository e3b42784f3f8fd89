// @vitest-environment jsdom
// The dashboard on canned program replies: the goal row, the key figures' forms, the hourly
// columns and the category card with their hover cards, the empty and failed forms.
import { act, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { makeHourly, makeProfile, makeSummary } from '@/testing/data-generators';
import type { Reply } from '@/testing/fake-ipc';
import { renderPage, resetPage, settle } from '@/testing/render-page';
import type { DashboardSummary } from '@/types/ipc';

vi.mock('@/lib/ipc', () => import('@/testing/fake-ipc').then((m) => m.ipcStandIn));

afterEach(resetPage);

// Wednesday 4 June 2025, 15:00 in Berlin (UTC+2).
const now = Date.UTC(2025, 5, 4, 13, 0);

async function dashboard(replies: Record<string, Reply>, language?: string) {
  await renderPage({ nowMs: now, replies, language });
  expect(screen.queryByTestId('dashboard')).not.toBeNull();
}

const day = (fields: Partial<DashboardSummary>): Reply => ({ ok: makeSummary(fields) });
const text = (id: string) => screen.getAllByTestId(id)[0].textContent;

async function hover(element: Element) {
  act(() => {
    fireEvent.pointerOver(element);
    fireEvent.pointerEnter(element);
  });
  await settle();
}

describe('goal row', () => {
  it.each([
    { name: '5 h of 6 h', active: 5 * 3600, target: 6, pill: '83%', reached: 'false', width: '83%' },
    { name: 'exactly 6 h', active: 6 * 3600, target: 6, pill: 'Goal reached', reached: 'true', width: '100%' },
    { name: '9 h, capped', active: 9 * 3600, target: 6, pill: 'Goal reached', reached: 'true', width: '100%' },
    { name: 'a target of 0 keeps 6 h', active: 3 * 3600, target: 0, pill: '50%', reached: 'false', width: '50%' },
  ])('$name', async ({ active, target, pill, reached, width }) => {
    await dashboard({
      get_dashboard_summary: day({ total_active_seconds: active }),
      get_profile: { ok: makeProfile({ daily_target_hours: target }) },
    });
    expect(text('goal-pill')).toContain(pill);
    expect(screen.getByTestId('goal-row').getAttribute('data-reached')).toBe(reached);
    expect(screen.getByTestId('goal-bar').style.width).toBe(width);
    expect(screen.queryAllByTestId(reached === 'true' ? 'goal-icon-reached' : 'goal-icon-target')).toHaveLength(1);
  });

  it('a fractional target shows as written', async () => {
    await dashboard({
      get_dashboard_summary: day({ total_active_seconds: 3600 }),
      get_profile: { ok: makeProfile({ daily_target_hours: 7.5 }) },
    });
    expect(text('goal-row')).toContain('/ 7.5h');
  });
});

describe('key figures', () => {
  it('switching shows the raw count until 15 active minutes, then the rate', async () => {
    await dashboard({ get_dashboard_summary: day({ total_active_seconds: 600, context_switches_count: 4 }) });
    expect(text('figure-switching-value')).toBe('4');
    expect(text('figure-switching-caption')).toBe('Measuring (< 15m)');
    resetPage();

    await dashboard({
      get_dashboard_summary: day({ total_active_seconds: 1800, context_switches_count: 4, context_switching_rate: 8 }),
    });
    expect(text('figure-switching-value')).toContain('8/h');
    expect(text('figure-switching-caption')).toBe('4 • Deep flow');
  });

  it('"Other Websites" is translated in the web card only', async () => {
    const sites = [
      { domain: 'Other Websites', total_seconds: 1200, percentage: 60 },
      { domain: 'github.com', total_seconds: 800, percentage: 40 },
    ];
    await dashboard({ get_dashboard_summary: day({ total_active_seconds: 2000, top_websites: sites }) }, 'vi');
    expect(text('figure-topSite-value')).toContain('Other Websites');
    const names = screen
      .getAllByTestId('web-activity-row')
      .map((row) => within(row).getByTestId('row-name').textContent);
    expect(names).toHaveLength(2);
    expect(names[0]).not.toBe('Other Websites');
    expect(names[1]).toBe('github.com');
    // The date stays US English in Vietnamese.
    expect(text('day-date')).toBe('Wed, Jun 4, 2025');
  });

  // Engines that do not focus a scrolling box by themselves leave its hidden rows out of reach
  // unless the list is a tab stop of its own, named for the reader.
  it.each([
    ['en', 'Top Applications', 'Web & Online Activity'],
    ['vi', 'Ứng dụng dùng nhiều nhất', 'Hoạt động web & trực tuyến'],
  ])('%s: both lists are tab stops named by their titles', async (language, apps, sites) => {
    const summary = day({
      total_active_seconds: 900,
      top_apps: [{ name: 'Editor', category: 'Core Work', total_seconds: 900, percentage: 100, session_count: 1 }],
      top_websites: [{ domain: 'github.com', total_seconds: 900, percentage: 100 }],
    });
    await dashboard({ get_dashboard_summary: summary }, language);
    for (const [id, name] of [
      ['top-apps-list', apps],
      ['web-activity-list', sites],
    ]) {
      const list = screen.getByTestId(id);
      expect(list.tabIndex).toBe(0);
      expect(list.getAttribute('aria-label')).toBe(name);
    }
  });

  it('a day with only idle time', async () => {
    await dashboard({ get_dashboard_summary: day({ total_idle_seconds: 1200, productive_percentage: 100 }) });
    expect(text('figure-focus-value')).toContain('100%');
    expect(text('figure-active-caption')).toBe('0% of tracked time');
    expect(text('figure-switching-value')).toBe('—');
    expect(text('figure-switching-caption')).toBe('No activity recorded');
  });
});

describe('without data', () => {
  it('a failed fetch still draws the day card, empty figures and lists, no hourly or category card', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await dashboard({
      get_dashboard_summary: { err: 'database is locked' },
      get_profile: { err: 'no profile' },
    });
    expect(screen.queryByTestId('day-header')).not.toBeNull();
    expect(text('goal-pill')).toBe('0%');
    expect(text('goal-row')).toContain('/ 6h');
    expect(text('figure-topApp-value')).toBe('—');
    expect(screen.getAllByTestId('figure-topApp-value')[0].getAttribute('title')).toBe('None');
    expect(text('day-timeline')).toContain('No activity recorded for this period');
    expect(text('top-apps')).toContain('No applications recorded in this period');
    expect(screen.queryByTestId('hourly-chart')).toBeNull();
    expect(screen.queryByTestId('category-card')).toBeNull();
  });

  it('an empty day shows placeholders in the hourly chart and no category picture', async () => {
    await dashboard({});
    expect(screen.queryByTestId('hourly-chart')).not.toBeNull();
    expect(screen.queryAllByTestId('hour-bar')).toHaveLength(0);
    expect(text('category-card')).toContain('No categories recorded in this period');
  });
});

describe('day drawings', () => {
  it('hourly columns: older names fill the bar but get no segment; hover card lists segments', async () => {
    await dashboard({
      get_dashboard_summary: day({
        total_active_seconds: 3600 + 1800 + 30,
        hourly: makeHourly({
          9: { Development: 3000, 'Core Work': 600 },
          10: { Development: 1800 },
          11: { Gaming: 30 },
        }),
      }),
    });
    const column = (hour: number) => screen.getAllByTestId('hour-column').find((c) => c.dataset.hour === String(hour))!;
    const bar = (hour: number) => within(column(hour)).getByTestId('hour-bar');
    expect(bar(9).getAttribute('data-height')).toBe('100.00');
    expect(
      within(column(9))
        .getAllByTestId('hour-segment')
        .map((s) => s.dataset.category),
    ).toEqual(['Core Work']);
    expect(within(column(10)).queryAllByTestId('hour-segment')).toHaveLength(0);
    expect(bar(11).getAttribute('data-height')).toBe('5.00');

    await hover(column(10));
    expect(text('hourly-hover')).toContain('10:00 – 11:00');
    expect(text('hourly-hover')).toMatch(/No active work during this hour/);
    await hover(column(23));
    expect(text('hourly-hover')).toContain('23:00 – 00:00');
  });

  it('the category card counts only its eight names and links its pictures by the hovered one', async () => {
    await dashboard({
      get_dashboard_summary: day({
        total_active_seconds: 3000,
        total_idle_seconds: 600,
        top_categories: [
          { category: 'Development', total_seconds: 3000, percentage: 83.3, color: '#1d4ed8' },
          { category: 'Idle', total_seconds: 600, percentage: 16.7, color: '#9ca3af' },
        ],
      }),
    });
    const tiles = screen.getAllByTestId('category-tile');
    expect(tiles.map((tile) => within(tile).getByTestId('category-tile-pct').textContent)).toEqual([
      '0%',
      '0%',
      '0%',
      '0%',
      '0%',
      '0%',
      '0%',
      '100%',
    ]);
    // An empty tile is marked by a dashed border (its text keeps full contrast).
    expect(tiles[0].classList.contains('border-dashed')).toBe(true);
    expect(tiles[7].classList.contains('border-dashed')).toBe(false);
    expect(screen.getAllByTestId('donut-arc')).toHaveLength(1);
    expect(text('donut-total')).toBe('10m');
    await hover(tiles[7]);
    expect(text('category-card')).toContain('Away / Idle10m100%');
    await hover(tiles[0]);
    expect(screen.getAllByTestId('category-tile')[0].classList.contains('border-dashed')).toBe(false);
    expect(screen.getByTestId('donut-arc').getAttribute('opacity')).toBe('0.4');
  });
});
