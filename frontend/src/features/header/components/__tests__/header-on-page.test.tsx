// @vitest-environment jsdom
// The header on the page over the fake program: the status card as each poll reports it, the
// device list, the refresh button and exit.
import { act, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { makeDevice, makeStatus } from '@/testing/data-generators';
import { renderPage, resetPage, settle } from '@/testing/render-page';

vi.mock('@/lib/ipc', () => import('@/testing/fake-ipc').then((m) => m.ipcStandIn));

afterEach(resetPage);

// Monday 5 January 2026, 10:00 in Berlin.
const t0 = Date.UTC(2026, 0, 5, 9, 0, 0);

const page = (replies = {}) =>
  renderPage({ nowMs: t0, replies: { get_current_status: { ok: makeStatus() }, ...replies } });

describe('status card', () => {
  const cases = [
    {
      name: 'active, in a browser',
      status: makeStatus({
        app_name: 'Firefox',
        category: 'Research & Reading',
        site_domain: 'developer.mozilla.org',
        window_title: '<b>Array</b> - MDN',
        elapsed_seconds: 3909,
      }),
      headline: 'Firefox',
      detail: '<b>Array</b> - MDN',
      badge: 'Research & Reading',
      domain: 'developer.mozilla.org',
      session: '1h 5m 9s',
    },
    {
      name: 'active, empty title',
      status: makeStatus({ window_title: '', category: 'Finance' }),
      headline: 'Visual Studio Code',
      detail: 'Active window',
      badge: 'Finance',
      domain: null,
      session: '2m 5s',
    },
    {
      name: 'idle',
      status: makeStatus({ is_idle: true, site_domain: 'github.com', current_idle_seconds: 42 }),
      headline: 'Away / Idle',
      detail: 'No user input for 42s',
      badge: null,
      domain: null,
      session: '2m 5s',
    },
    {
      name: 'paused',
      status: makeStatus({ is_paused: true, is_idle: true }),
      headline: 'Tracking Paused',
      detail: 'Activity monitoring is paused in settings',
      badge: null,
      domain: null,
      session: null,
    },
  ];

  // One page: each case becomes the program's answer and the next poll shows it.
  it('shows each state as the poll reports it', async () => {
    const { fake } = await page();
    for (const c of cases) {
      fake.reply('get_current_status', { ok: c.status });
      await settle(1000);
      const card = within(screen.getByTestId('status'));
      const shown = (id: string) => card.queryByTestId(id)?.textContent ?? null;
      expect(shown('status-app'), c.name).toBe(c.headline);
      expect(shown('status-title'), c.name).toBe(c.detail);
      expect(shown('category-badge'), c.name).toBe(c.badge);
      expect(shown('status-domain'), c.name).toBe(c.domain);
      expect(shown('status-elapsed'), c.name).toBe(c.session);
      expect(document.querySelectorAll('b'), 'titles are text, never markup').toHaveLength(0);
    }
  });

  it('holds its place until the first status arrives', async () => {
    const { fake } = await page({ get_current_status: 'hold' });
    expect(screen.queryByTestId('status-placeholder')).not.toBeNull();
    await act(async () => fake.release('get_current_status', { ok: makeStatus() }));
    expect(screen.queryByTestId('status')).not.toBeNull();
  });
});

it('the refresh button spins while its fetch runs, on any tab', async () => {
  // The settings view asks for cloud and enterprise states this program does not answer.
  vi.spyOn(console, 'error').mockImplementation(() => {});
  const { fake } = await page();
  act(() => screen.getByTestId('nav-settings').click());
  fake.reply('get_dashboard_summary', 'hold');
  act(() => screen.getByTestId('refresh-button').click());
  await settle();
  expect(screen.queryByTestId('refresh-spinning')).not.toBeNull();
  await act(async () => fake.release('get_dashboard_summary', { ok: null }));
  expect(screen.queryByTestId('refresh-spinning')).toBeNull();
});

it('two devices: a list with all first; choosing one asks for that device', async () => {
  const { fake } = await page({
    get_available_devices: { ok: [makeDevice('desk'), makeDevice('laptop', { os_platform: 'windows' })] },
  });
  const select = screen.getByTestId('device-select') as HTMLSelectElement;
  expect([...select.options].map((o) => [o.value, o.textContent])).toEqual([
    ['all', 'All Devices (2)'],
    ['desk', 'desk (linux)'],
    ['laptop', 'laptop (windows)'],
  ]);
  fireEvent.change(select, { target: { value: 'laptop' } });
  await settle();
  const day = { startMs: t0 - 10 * 3600_000, endMs: t0 + 14 * 3600_000 - 1 };
  expect(fake.callsOf('get_day_timeline').at(-1)?.args).toEqual({
    ...day,
    limit: 4_294_967_295,
    deviceName: 'laptop',
    changeKey: '',
  });
  const summaries = fake.callsOf('get_dashboard_summary');
  expect(summaries.at(-1)?.args).toEqual({ ...day, deviceName: 'laptop' });
  expect(summaries[0].args).toEqual({ ...day, deviceName: null });
});

it('exit asks the program at once', async () => {
  const { fake } = await page();
  act(() => screen.getByTestId('exit-button').click());
  await settle();
  expect(fake.callsOf('exit_app')).toHaveLength(1);
});
