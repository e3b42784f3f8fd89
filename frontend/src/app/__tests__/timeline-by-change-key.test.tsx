// @vitest-environment jsdom
// The shown day's timeline refreshed by change key against a fake program that answers as the
// real one does: the settled entries (every stored one but the last) named by their count and a
// version that any edit raises, and only the entries after the kept ones sent.
import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeIpc, type FakeIpc } from '@/testing/fake-ipc';
import { makeDevice, makeInterval, makePlatformInfo, makeStatus, makeSummary } from '@/testing/data-generators';
import type { ActivityInterval, TimelineChange } from '@/types/ipc';

const fake = vi.hoisted(() => ({ current: undefined as unknown as FakeIpc }));
vi.mock('@/lib/ipc', () => ({
  invoke: (command: string, args?: Record<string, unknown>) => fake.current.ipc.invoke(command, args),
  onEvent: (event: string, handler: (payload: unknown) => void) => fake.current.ipc.onEvent(event, handler),
}));

const { usePageShell } = await import('@/app/use-page-shell');

const START = new Date(2026, 0, 5, 10, 0, 0);
const minute = 60_000;

function row(id: number, overrides: Partial<ActivityInterval> = {}) {
  const start = new Date(2026, 0, 5, 8).getTime() + id * minute;
  return makeInterval({ id, start_time: start, end_time: start + minute, ...overrides });
}

// The program's store: rows, the live entry (id 0) and the version of the rows.
const program = { stored: [] as ActivityInterval[], live: row(0), version: 1 };

function answer(args: Record<string, unknown>): TimelineChange {
  const all = [...program.stored, program.live];
  const settled = Math.max(program.stored.length - 1, 0);
  const [count, version] = String(args.changeKey).split(':').map(Number);
  const kept = version === program.version && count <= settled ? count : 0;
  return { change_key: `${settled}:${program.version}`, kept, intervals: all.slice(kept) };
}

function setLive(endMinute: number) {
  const start = new Date(2026, 0, 5, 9).getTime();
  program.live = makeInterval({ id: 0, start_time: start, end_time: start + endMinute * minute });
}

const timelineCalls = () => fake.current.callsOf('get_day_timeline');

async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

async function mountShell() {
  const hook = renderHook(() => usePageShell());
  await advance(0);
  return hook;
}

beforeEach(() => {
  vi.stubEnv('TZ', 'Europe/Berlin');
  vi.useFakeTimers({ now: START });
  localStorage.clear();
  program.stored = [row(1), row(2), row(3)];
  program.version = 1;
  setLive(1);
  fake.current = createFakeIpc({
    get_available_devices: { ok: [makeDevice('desk'), makeDevice('laptop')] },
    get_platform_info: { ok: makePlatformInfo() },
    get_settings: { ok: { idle_threshold_seconds: 30, autostart: false } },
    get_earliest_timestamp: { ok: null },
    get_current_status: { ok: makeStatus() },
    get_dashboard_summary: { ok: makeSummary() },
    get_day_timeline: (args) => ({ ok: answer(args) }),
  });
  vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener() {}, removeEventListener() {} }));
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllEnvs();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('the timeline by change key', () => {
  it('asks with its last key and replaces only the open interval, keeping the settled entries', async () => {
    const { result } = await mountShell();
    expect(timelineCalls()[0].args.changeKey).toBe('');
    const before = result.current.viewProps.timelineIntervals;

    setLive(2);
    await advance(5000);
    expect(timelineCalls().at(-1)!.args.changeKey).toBe('2:1');
    const after = result.current.viewProps.timelineIntervals;
    expect(after.map((i) => i.id)).toEqual([1, 2, 3, 0]);
    expect(after.slice(0, 3)).toEqual(before.slice(0, 3));
    after.slice(0, 3).forEach((entry, n) => expect(entry).toBe(before[n]));
    expect(after[3].end_time - after[3].start_time).toBe(2 * minute);
  });

  it('keeps the same list for an answer that changed nothing, and adds rows stored since', async () => {
    const { result } = await mountShell();
    const before = result.current.viewProps;
    await advance(5000);
    expect(result.current.viewProps).toBe(before);

    program.stored.push(row(4), row(5));
    await advance(5000);
    expect(timelineCalls().at(-1)!.args.changeKey).toBe('2:1');
    const after = result.current.viewProps.timelineIntervals;
    expect(after.map((i) => i.id)).toEqual([1, 2, 3, 4, 5, 0]);
    expect(after[2]).toBe(before.timelineIntervals[2]);
  });

  it('takes the whole day when an edit came before the kept entries', async () => {
    const { result } = await mountShell();
    program.stored[0] = row(1, { window_title: 'edited' });
    program.version = 2;
    await advance(5000);
    const after = result.current.viewProps.timelineIntervals;
    expect(after.map((i) => i.id)).toEqual([1, 2, 3, 0]);
    expect(after[0].window_title).toBe('edited');
    await advance(5000);
    expect(timelineCalls().at(-1)!.args.changeKey).toBe('2:2');
  });

  it('asks a new window afresh', async () => {
    const { result } = await mountShell();
    act(() => result.current.headerProps.onSelectDevice('laptop'));
    await advance(0);
    expect(timelineCalls().at(-1)!.args).toMatchObject({ deviceName: 'laptop', changeKey: '' });
    act(() => result.current.viewProps.onPrevDay());
    await advance(0);
    expect(timelineCalls().at(-1)!.args.changeKey).toBe('');
  });

  it('leaves the day as shown for an answer that keeps more than it holds, then asks afresh', async () => {
    const { result } = await mountShell();
    const before = result.current.viewProps.timelineIntervals;
    fake.current.reply('get_day_timeline', { ok: { change_key: '9:1', kept: 9, intervals: [] } });
    await advance(5000);
    expect(result.current.viewProps.timelineIntervals).toBe(before);
    fake.current.reply('get_day_timeline', (args) => ({ ok: answer(args) }));
    await advance(5000);
    expect(timelineCalls().at(-1)!.args.changeKey).toBe('');
  });

  it('builds each overlapping reply on the list it was asked from; the last one shows', async () => {
    const { result } = await mountShell();
    const asked = result.current.viewProps.timelineIntervals;
    fake.current.reply('get_day_timeline', 'hold');
    act(() => result.current.headerProps.onRefresh());
    act(() => result.current.headerProps.onRefresh());
    await advance(0);
    const [first, second] = fake.current.held.filter((h) => h.command === 'get_day_timeline');
    expect([first.args.changeKey, second.args.changeKey]).toEqual(['2:1', '2:1']);

    const beforeTheEdit = answer(first.args);
    program.stored[0] = row(1, { window_title: 'edited' });
    program.version = 2;
    second.settle({ ok: answer(second.args) });
    await advance(0);
    expect(result.current.viewProps.timelineIntervals[0].window_title).toBe('edited');

    // The older reply keeps the head of the list it was asked from, never that of the newer one.
    first.settle({ ok: beforeTheEdit });
    await advance(0);
    const shown = result.current.viewProps.timelineIntervals;
    expect(shown.map((i) => i.id)).toEqual([1, 2, 3, 0]);
    expect(shown[0]).toEqual(asked[0]);

    fake.current.reply('get_day_timeline', (args) => ({ ok: answer(args) }));
    await advance(5000);
    expect(result.current.viewProps.timelineIntervals[0].window_title).toBe('edited');
  });
});
