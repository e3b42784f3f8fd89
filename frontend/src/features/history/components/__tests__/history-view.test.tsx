// @vitest-environment jsdom
// The activity history on canned program replies: hide-short, search as plain text, filters,
// paging, titles as text, and the empty day.
import { fireEvent, screen } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import { intervalAt, wholeTimeline } from '@/testing/data-generators';
import { openView, renderPage, resetPage, settle } from '@/testing/render-page';
import type { ActivityInterval } from '@/types/ipc';

vi.mock('@/lib/ipc', () => import('@/testing/fake-ipc').then((m) => m.ipcStandIn));

afterEach(resetPage);

const now = Date.UTC(2025, 5, 4, 16);
const at = (minutes: number) => Date.UTC(2025, 5, 4, 7) + minutes * 60_000;

async function history(timeline: ActivityInterval[]) {
  await renderPage({ nowMs: now, replies: { get_day_timeline: { ok: wholeTimeline(timeline) } } });
  await openView('activity');
}

const text = (id: string) => screen.getByTestId(id).textContent;
const titles = () => screen.queryAllByTestId('history-title').map((cell) => cell.textContent);

async function change(id: string, value: string) {
  fireEvent.change(screen.getByTestId(id), { target: { value } });
  await settle(300);
}

it('hide-short, search and filters change the table but not the cards', async () => {
  await history([
    intervalAt(at(0), 600, { window_title: 'main.cpp - quorlane' }),
    intervalAt(at(10), 3, { window_title: 'flash' }),
    intervalAt(at(11), 300, { app_name: 'Slack', category: 'Communication', window_title: '<b>Release</b> thread' }),
    intervalAt(at(16), 240, { app_name: 'Away / Idle', category: 'Idle', is_idle: true, window_title: '' }),
    intervalAt(at(20), 120, {
      app_name: 'Mozilla Firefox',
      category: 'Research & Reading',
      site_domain: 'GitHub.com',
      window_title: 'a.*b (draft',
    }),
  ]);
  expect(text('history-total-value')).toBe('5');
  expect(text('history-page-value')).toBe('4 / 5');
  expect(titles()).toEqual(['a.*b (draft', '—', '<b>Release</b> thread', 'main.cpp - quorlane']);
  expect(screen.getByTestId('history-table').querySelectorAll('b')).toHaveLength(0);

  fireEvent.click(screen.getByTestId('hide-short'));
  await settle();
  expect(text('history-page-value')).toBe('5 / 5');

  for (const [search, want] of [
    ['RELEASE', ['<b>Release</b> thread']],
    ['github', ['a.*b (draft']],
    ['.*b (', ['a.*b (draft']],
    ['a.*x', []],
    ['   ', ['a.*b (draft', '—', '<b>Release</b> thread', 'flash', 'main.cpp - quorlane']],
    ['away / idle', ['—']],
  ] as const) {
    await change('history-search', search);
    if (want.length === 0) expect(screen.queryByTestId('history-empty')).not.toBeNull();
    expect(titles(), `search ${JSON.stringify(search)}`).toEqual(want);
    expect(text('history-total-value')).toBe('5');
  }
  await change('history-search', '');
  fireEvent.click(screen.getByTestId('status-idle'));
  await settle();
  expect(text('history-page-value')).toBe('1 / 5');
  expect(text('history-app')).toBe('Away / Idle');
  fireEvent.click(screen.getByTestId('status-all'));
  await change('history-category', 'Communication');
  expect(text('history-page-value')).toBe('1 / 5');
  const options = screen.getByTestId('history-category').querySelectorAll('option');
  expect([...options].map((o) => o.textContent)).toEqual([
    'All (4)',
    'Communication',
    'Core Work',
    'Away / Idle',
    'Research & Reading',
  ]);
});

it('paging: four buttons, page size back to page 1', async () => {
  await history(Array.from({ length: 40 }, (_, i) => intervalAt(at(i * 2), 60, { window_title: `row ${i}` })));
  expect(text('pager-range')).toBe('1 – 15 of 40 total events');
  expect((screen.getByTestId('page-first') as HTMLButtonElement).disabled).toBe(true);
  fireEvent.click(screen.getByTestId('page-last'));
  await settle();
  expect(text('page-position')).toBe('3 / 3');
  expect(text('pager-range')).toBe('31 – 40 of 40 total events');
  expect((screen.getByTestId('page-next') as HTMLButtonElement).disabled).toBe(true);
  expect(titles().slice(0, 2)).toEqual(['row 9', 'row 8']);
  await change('page-size', '1000');
  expect(text('page-position')).toBe('1 / 1');
  expect(screen.getAllByTestId('history-row')).toHaveLength(40);
});

it('an empty day shows zeros, the switching dash, one page and no pager', async () => {
  await history([]);
  expect(screen.queryByTestId('history-empty')).not.toBeNull();
  expect(text('history-total-value')).toBe('0');
  expect(text('history-active-value')).toBe('0s');
  expect(text('history-switching-value')).toBe('—');
  expect(text('history-switching-caption')).toBe('No activity recorded');
  expect(text('history-page-value')).toBe('0 / 0');
  expect(text('history-page')).toMatch(/Page 1 of 1/);
  expect(screen.queryByTestId('pager')).toBeNull();
});
