// @vitest-environment jsdom
// The page's status poll and live refresh on its own stopped clock, and the footer.
import { act, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { makePlatformInfo, makeStatus } from '@/testing/data-generators';
import type { FakeIpc } from '@/testing/fake-ipc';
import { renderPage, resetPage, settle } from '@/testing/render-page';

vi.mock('@/lib/ipc', () => import('@/testing/fake-ipc').then((m) => m.ipcStandIn));

afterEach(resetPage);

// Monday 5 January 2026, 10:00 in Berlin.
const t0 = Date.UTC(2026, 0, 5, 9, 0, 0);

const page = (replies = {}) =>
  renderPage({ nowMs: t0, replies: { get_current_status: { ok: makeStatus() }, ...replies } });
const summaries = (fake: FakeIpc) => fake.callsOf('get_dashboard_summary');

describe('polling and live refresh', () => {
  it('the first poll fetches nothing; a changed activity fetches once, quietly', async () => {
    const { fake } = await page();
    expect(fake.callsOf('get_current_status')).toHaveLength(1);
    expect(summaries(fake)).toHaveLength(1);
    await settle(2000);
    expect(fake.callsOf('get_current_status')).toHaveLength(3);
    expect(summaries(fake)).toHaveLength(1);

    fake.reply('get_current_status', { ok: makeStatus({ app_name: 'Slack', category: 'Communication' }) });
    fake.reply('get_dashboard_summary', 'hold');
    await settle(1000);
    expect(summaries(fake)).toHaveLength(2);
    expect(screen.queryByTestId('refresh-spinning'), 'a quiet fetch never spins').toBeNull();
  });

  it('five quick events make one status poll and one fetch, 250 ms after the last', async () => {
    const { fake } = await page();
    expect(summaries(fake)).toHaveLength(1);
    for (let n = 0; n < 5; n++) {
      act(() => fake.emit('activity-updated'));
      await settle(40);
    }
    const burstEnd = t0 + 200 - 40;
    await settle(200);
    expect(summaries(fake)).toHaveLength(1);
    await settle(60);
    expect(summaries(fake)).toHaveLength(2);
    expect(summaries(fake)[1].at).toBe(burstEnd + 250);
    expect(
      fake.callsOf('get_current_status').some((p) => p.at === burstEnd + 250),
      'the status poll runs with the fetch',
    ).toBe(true);
  });

  it('today is fetched again every 5 s', async () => {
    const { fake } = await page();
    await settle(10_000);
    expect(summaries(fake).map((c) => c.at - t0)).toEqual([0, 5000, 10_000]);
  });
});

it('the footer shows the database path once known, with the full path as tooltip', async () => {
  const { fake } = await page({ get_platform_info: 'hold' });
  const path = screen.getByTestId('footer-db-path');
  expect(path.textContent).toBe('Quorlane/quorlane.db');
  await act(async () => fake.release('get_platform_info', { ok: makePlatformInfo() }));
  expect(path.textContent).toBe('/home/ana/.local/share/Quorlane/quorlane.db');
  expect(path.getAttribute('title')).toBe('/home/ana/.local/share/Quorlane/quorlane.db');
  expect(screen.getByTestId('footer').textContent).toMatch(/^Quorlane v2\.5\.5•100% Local SQLite \(WAL\)•0% CPU Hooks/);
});
