// @vitest-environment jsdom
// The page shell against a fake program, on a fake clock in a zone with daylight-saving changes.
import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeIpc, installFakeIpc, type FakeIpc } from '@/testing/fake-ipc';
import { dayStats } from '@/features/history/utils/history-filter';
import {
  makeDevice,
  makeInterval,
  makePlatformInfo,
  makeStatus,
  makeSummary,
  wholeTimeline,
} from '@/testing/data-generators';
import type { ActivityInterval, TimelineChange } from '@/types/ipc';

const fake = vi.hoisted(() => ({ current: undefined as unknown as FakeIpc }));
vi.mock('@/lib/ipc', () => import('@/testing/fake-ipc').then((m) => m.ipcStandIn));

const { usePageShell } = await import('@/app/use-page-shell');

// Monday 5 January 2026, 10:00 in Berlin.
const startAt = new Date(2026, 0, 5, 10, 0, 0);

// A recorded hour and a half, so that emptying or replacing the day shows.
const recordedDay = makeSummary({
  total_active_seconds: 5400,
  total_idle_seconds: 600,
  productive_percentage: 80,
  longest_core_work_streak_seconds: 2400,
  context_switches_count: 12,
  context_switching_rate: 8,
  top_apps: [
    { name: 'Visual Studio Code', category: 'Development', total_seconds: 3600, percentage: 66.7, session_count: 4 },
  ],
  top_categories: [{ category: 'Development', total_seconds: 3600, percentage: 66.7, color: '#1d4ed8' }],
  hourly: [],
  total_sessions: 9,
});

function defaultReplies() {
  return {
    get_available_devices: { ok: [makeDevice('desk')] },
    get_platform_info: { ok: makePlatformInfo() },
    get_settings: {
      ok: { idle_threshold_seconds: 30, autostart: false, language: 'en', theme: 'system', palette: 'default' },
    },
    get_earliest_timestamp: { ok: null },
    get_current_status: { ok: makeStatus() },
    get_dashboard_summary: { ok: recordedDay },
    get_day_timeline: { ok: wholeTimeline([makeInterval()]) },
    save_language: { ok: null },
    save_settings: { ok: null },
    toggle_tracking: { ok: null },
    clear_all_data: { ok: null },
    export_csv_data: { ok: 'id,start_time_iso\n' },
  } as const;
}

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

const summaries = () => fake.current.callsOf('get_dashboard_summary');

beforeEach(() => {
  vi.stubEnv('TZ', 'Europe/Berlin');
  vi.useFakeTimers({ now: startAt });
  localStorage.clear();
  fake.current = installFakeIpc(createFakeIpc(defaultReplies()));
  vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener() {}, removeEventListener() {} }));
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllEnvs();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('mount', () => {
  it('loads devices, platform, settings, earliest time, the status and today on the dashboard', async () => {
    const { result } = await mountShell();
    const commands = fake.current.calls.map((c) => c.command);
    for (const command of [
      'get_available_devices',
      'get_platform_info',
      'get_settings',
      'get_earliest_timestamp',
      'get_current_status',
      'get_dashboard_summary',
      'get_day_timeline',
    ]) {
      expect(commands).toContain(command);
    }
    const dayStart = new Date(2026, 0, 5).getTime();
    const dayEnd = new Date(2026, 0, 5, 23, 59, 59, 999).getTime();
    expect(summaries()[0].args).toEqual({ startMs: dayStart, endMs: dayEnd, deviceName: null });
    expect(fake.current.callsOf('get_day_timeline')[0].args).toEqual({
      startMs: dayStart,
      endMs: dayEnd,
      limit: 4_294_967_295,
      deviceName: null,
      changeKey: '',
    });
    expect(result.current.viewProps.summary).toEqual(recordedDay);
    expect(result.current.viewProps.isToday).toBe(true);
    expect(result.current.headerProps.currentStatus?.app_name).toBe('Visual Studio Code');
  });

  it('applies Vietnamese, dark and nord from the settings without sending theme or palette back', async () => {
    fake.current.reply('get_settings', {
      ok: { idle_threshold_seconds: 45, autostart: true, language: 'vi', theme: 'dark', palette: 'nord' },
    });
    const { result } = await mountShell();
    expect(localStorage.getItem('quorlane_language')).toBe('vi');
    expect(localStorage.getItem('quorlane_theme')).toBe('dark');
    expect(localStorage.getItem('quorlane_palette')).toBe('nord');
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    expect(document.documentElement.getAttribute('data-palette')).toBe('nord');
    expect(result.current.viewProps.theme).toBe('dark');
    expect(result.current.viewProps.palette).toBe('nord');
    expect(result.current.viewProps.settings.idle_threshold_seconds).toBe(45);
    const sent = fake.current.calls.map((c) => c.command);
    expect(sent).toContain('save_language');
    expect(sent).not.toContain('save_theme');
    expect(sent).not.toContain('save_palette');
  });

  it.each([
    ['an unknown theme keeps the stored one', { theme: 'Sepia', palette: 'ocean' }, 'light', 'ocean'],
    ['an empty palette keeps the stored one', { theme: 'dark', palette: '' }, 'dark', 'forest'],
  ])('%s', async (_name, snapshot, theme, palette) => {
    localStorage.setItem('quorlane_theme', 'light');
    localStorage.setItem('quorlane_palette', 'forest');
    fake.current.reply('get_settings', { ok: { idle_threshold_seconds: 30, autostart: false, ...snapshot } });
    const { result } = await mountShell();
    expect(result.current.viewProps.theme).toBe(theme);
    expect(result.current.viewProps.palette).toBe(palette);
    expect(document.documentElement.getAttribute('data-palette')).toBe(palette);
  });
});

describe('status poll', () => {
  it('refetches the day once when the activity changes, never on the first answer', async () => {
    const { result } = await mountShell();
    expect(summaries()).toHaveLength(1);
    await advance(2000);
    expect(fake.current.callsOf('get_current_status').length).toBeGreaterThanOrEqual(3);
    expect(summaries()).toHaveLength(1);

    fake.current.reply('get_current_status', { ok: makeStatus({ site_domain: 'github.com' }) });
    await advance(1000);
    expect(summaries()).toHaveLength(2);
    expect(result.current.headerProps.isLoading).toBe(false);
    await advance(1000);
    expect(summaries()).toHaveLength(2);
  });

  it('redraws nothing of the shell while only the session time moves', async () => {
    let renders = 0;
    const { result } = renderHook(() => {
      renders++;
      return usePageShell();
    });
    await advance(0);
    const before = { renders, status: result.current.headerProps.currentStatus };
    for (let n = 1; n <= 6; n++) {
      fake.current.reply('get_current_status', {
        ok: makeStatus({ elapsed_seconds: 125 + n, current_idle_seconds: n }),
      });
      await advance(1000);
    }
    expect(summaries()).toHaveLength(2);
    expect(result.current.headerProps.statusClock.read()).toEqual({ elapsed_seconds: 131, current_idle_seconds: 6 });
    expect(result.current.headerProps.currentStatus).toBe(before.status);
    // The 5 s fetch that fell into these seconds kept an unchanged day: no redraw either.
    expect(renders).toBe(before.renders);

    fake.current.reply('get_current_status', { ok: makeStatus({ elapsed_seconds: 132, window_title: 'b.cpp' }) });
    await advance(1000);
    expect(result.current.headerProps.currentStatus?.window_title).toBe('b.cpp');
    expect(renders).toBeGreaterThan(before.renders);
  });

  it('renders once for a refresh that changed the day, and not again for the day checks after it', async () => {
    let renders = 0;
    renderHook(() => {
      renders++;
      return usePageShell();
    });
    await advance(0);
    fake.current.reply('get_day_timeline', { ok: wholeTimeline([makeInterval({ duration_seconds: 61 })]) });
    await advance(5000);
    const afterRefresh = renders;
    await advance(4000);
    expect(renders).toBe(afterRefresh);
  });

  it('does not refetch on another tab', async () => {
    const { result } = await mountShell();
    act(() => result.current.setActiveTab('reports'));
    fake.current.reply('get_current_status', { ok: makeStatus({ is_paused: true }) });
    await advance(1000);
    expect(summaries()).toHaveLength(1);
  });
});

describe('live refresh', () => {
  it('folds a burst of cues into one status poll and one fetch 250 ms after the last', async () => {
    await mountShell();
    const before = summaries().length;
    for (let n = 0; n < 5; n++) {
      act(() => fake.current.emit('activity-updated'));
      await advance(50);
    }
    act(() => window.dispatchEvent(new Event('focus')));
    await advance(249);
    expect(summaries()).toHaveLength(before);
    await advance(1);
    expect(summaries()).toHaveLength(before + 1);
    const last = fake.current.calls.at(-1)!;
    expect(last.at - startAt.getTime()).toBe(500);
  });

  it('refetches today every 5 s, quietly', async () => {
    const { result } = await mountShell();
    await advance(15_000);
    expect(summaries()).toHaveLength(4);
    expect(result.current.headerProps.isLoading).toBe(false);
  });

  it('leaves a past day alone: no timer, no listener', async () => {
    const { result } = await mountShell();
    act(() => result.current.viewProps.onPrevDay());
    await advance(0);
    expect(summaries()).toHaveLength(2);
    expect(summaries()[1].args.startMs).toBe(new Date(2026, 0, 4).getTime());
    expect(fake.current.listenerCount('activity-updated')).toBe(0);
    fake.current.emit('activity-updated');
    await advance(20_000);
    expect(summaries()).toHaveLength(2);
    expect(result.current.viewProps.isToday).toBe(false);
  });

  it('asks for the chosen device and filters the timeline by it', async () => {
    fake.current.reply('get_available_devices', { ok: [makeDevice('desk'), makeDevice('laptop')] });
    fake.current.reply('get_day_timeline', {
      ok: wholeTimeline([makeInterval({ id: 1, device_name: 'desk' }), makeInterval({ id: 2, device_name: 'laptop' })]),
    });
    const { result } = await mountShell();
    act(() => result.current.headerProps.onSelectDevice('laptop'));
    await advance(0);
    expect(summaries().at(-1)!.args.deviceName).toBe('laptop');
    expect(fake.current.callsOf('get_day_timeline').at(-1)!.args.deviceName).toBe('laptop');
    expect(result.current.viewProps.timelineIntervals.map((i) => i.id)).toEqual([2]);
    expect(result.current.viewProps.intervals.map((i) => i.id)).toEqual([2]);
  });
});

describe('busy day', () => {
  // A program that reads at most `limit` stored rows, earliest first, and adds the live piece
  // after them: rows of 3 s from midnight on, one after the other, then the open interval to now.
  function busyProgram(rows: number) {
    const midnight = new Date(2026, 0, 5).getTime();
    const stored = Array.from({ length: rows }, (_, n) =>
      makeInterval({
        id: n + 1,
        start_time: midnight + n * 3000,
        end_time: midnight + (n + 1) * 3000,
        duration_seconds: 3,
        app_name: n % 2 ? 'Firefox' : 'Visual Studio Code',
      }),
    );
    const liveStart = midnight + rows * 3000;
    const live = makeInterval({
      id: 0,
      start_time: liveStart,
      end_time: startAt.getTime(),
      duration_seconds: (startAt.getTime() - liveStart) / 1000,
    });
    fake.current.reply('get_day_timeline', (args) => ({
      ok: wholeTimeline([...stored.slice(0, Number(args.limit)), live]),
    }));
    const activeSeconds = rows * 3 + live.duration_seconds;
    fake.current.reply('get_dashboard_summary', {
      ok: makeSummary({ total_active_seconds: activeSeconds, total_idle_seconds: 0 }),
    });
    return activeSeconds;
  }

  it.each([
    ['one row over 3,000', 3001],
    ['3,700 rows', 3700],
    ['10,000 rows', 10_000],
  ])(
    '%s: every row shows, the newest beside the live piece, and the history adds up to the summary',
    async (_name, rows) => {
      const activeSeconds = busyProgram(rows);
      const { result } = await mountShell();
      const shown = result.current.viewProps.intervals;
      expect(shown).toHaveLength(rows + 1);
      expect(shown.slice(-2).map((i) => i.id)).toEqual([rows, 0]);
      expect(dayStats(shown)).toMatchObject({ totalCount: rows + 1, activeSec: activeSeconds });
      expect(result.current.viewProps.summary?.total_active_seconds).toBe(activeSeconds);
    },
  );
});

describe('window hidden to the tray', () => {
  function setHidden(hidden: boolean) {
    vi.spyOn(document, 'visibilityState', 'get').mockReturnValue(hidden ? 'hidden' : 'visible');
    act(() => document.dispatchEvent(new Event('visibilitychange')));
  }
  const statusPolls = () => fake.current.callsOf('get_current_status').length;

  it('rests the polls, the 5 s fetch and the cues while hidden, and catches up at once when shown', async () => {
    await mountShell();
    await advance(5000);
    const polls = statusPolls();
    const fetches = summaries().length;
    setHidden(true);
    fake.current.emit('activity-updated');
    await advance(30_000);
    expect(statusPolls()).toBe(polls);
    expect(summaries()).toHaveLength(fetches);

    setHidden(false);
    await advance(0);
    expect(statusPolls()).toBe(polls + 1);
    await advance(250);
    expect(summaries()).toHaveLength(fetches + 1);
    await advance(5000);
    expect(statusPolls()).toBeGreaterThanOrEqual(polls + 6);
    expect(summaries()).toHaveLength(fetches + 2);
  });

  it('rolls over to the new day as soon as it is shown after midnight', async () => {
    vi.setSystemTime(new Date(2026, 0, 5, 23, 59, 0));
    const { result } = await mountShell();
    setHidden(true);
    await advance(120_000);
    expect(result.current.viewProps.dayStartMs).toBe(new Date(2026, 0, 5).getTime());
    setHidden(false);
    await advance(0);
    expect(result.current.viewProps.dayStartMs).toBe(new Date(2026, 0, 6).getTime());
  });
});

describe('unchanged replies', () => {
  it('an unchanged day keeps its objects, a grown one only the grown parts', async () => {
    fake.current.reply('get_day_timeline', { ok: wholeTimeline([makeInterval({ id: 1 }), makeInterval({ id: 2 })]) });
    const { result } = await mountShell();
    const before = result.current.viewProps;
    await advance(5000);
    expect(summaries()).toHaveLength(2);
    expect(result.current.viewProps).toBe(before);

    fake.current.reply('get_day_timeline', {
      ok: wholeTimeline([
        makeInterval({ id: 1 }),
        makeInterval({ id: 2, duration_seconds: 999 }),
        makeInterval({ id: 3 }),
      ]),
    });
    await advance(5000);
    const after = result.current.viewProps.timelineIntervals;
    expect(after.map((i) => i.id)).toEqual([1, 2, 3]);
    expect(after[0]).toBe(before.timelineIntervals[0]);
    expect(after[1].duration_seconds).toBe(999);
    expect(result.current.viewProps.summary).toBe(before.summary);
  });
});

describe('days', () => {
  it('rolls over to the new day at midnight while following today', async () => {
    vi.setSystemTime(new Date(2026, 0, 5, 23, 59, 59));
    const { result } = await mountShell();
    await advance(2000);
    expect(result.current.viewProps.dayStartMs).toBe(new Date(2026, 0, 6).getTime());
    expect(summaries().at(-1)!.args.startMs).toBe(new Date(2026, 0, 6).getTime());
  });

  it('steps over the daylight-saving change one calendar day at a time', async () => {
    vi.setSystemTime(new Date(2026, 2, 30, 12));
    const { result } = await mountShell();
    // The second step goes on from the chosen day, before its figures come.
    act(() => result.current.viewProps.onPrevDay());
    act(() => result.current.viewProps.onPrevDay());
    await advance(0);
    expect(result.current.viewProps.selectedDate).toEqual(new Date(2026, 2, 28));
    act(() => result.current.viewProps.onNextDay());
    await advance(0);
    expect(result.current.viewProps.selectedDate).toEqual(new Date(2026, 2, 29));
    expect(result.current.viewProps.dayEndMs - result.current.viewProps.dayStartMs).toBe(23 * 3600_000 - 1);
    act(() => result.current.viewProps.onNextDay());
    await advance(0);
    expect(result.current.viewProps.isToday).toBe(true);
    // Following today again: the day moves on at midnight.
    vi.setSystemTime(new Date(2026, 2, 30, 23, 59, 59));
    await advance(2000);
    expect(result.current.viewProps.selectedDate).toEqual(new Date(2026, 2, 31));
  });

  it.each([
    ['no recorded interval', null, false],
    ['earliest interval today', new Date(2026, 0, 5, 8).getTime(), true],
    ['earliest interval yesterday', new Date(2026, 0, 4, 8).getTime(), false],
  ])('with %s the earliest day is reached: %s', async (_name, earliest, reached) => {
    fake.current.reply('get_earliest_timestamp', { ok: earliest });
    const { result } = await mountShell();
    expect(result.current.viewProps.isEarliestDay).toBe(reached);
  });

  it('keeps a slow answer for the previous window from showing under the new day', async () => {
    const { result } = await mountShell();
    fake.current.reply('get_dashboard_summary', 'hold');
    act(() => result.current.headerProps.onRefresh());
    act(() => result.current.viewProps.onPrevDay());
    await advance(0);
    const yesterday = makeSummary({ total_active_seconds: 111 });
    const today = makeSummary({ total_active_seconds: 999 });
    expect(fake.current.release('get_dashboard_summary', { ok: today }).startMs).toBe(new Date(2026, 0, 5).getTime());
    await advance(0);
    expect(result.current.viewProps.summary?.total_active_seconds).toBe(5400);
    fake.current.release('get_dashboard_summary', { ok: yesterday });
    await advance(0);
    expect(result.current.viewProps.summary?.total_active_seconds).toBe(111);
  });
});

describe('actions', () => {
  it('clearing the data empties the day at once, before the new fetch answers', async () => {
    const { result } = await mountShell();
    fake.current.reply('get_dashboard_summary', 'hold');
    await act(async () => result.current.viewProps.onClearData());
    await advance(0);
    expect(result.current.viewProps.summary?.total_active_seconds).toBe(0);
    expect(result.current.viewProps.summary?.hourly).toHaveLength(24);
    expect(result.current.viewProps.timelineIntervals).toEqual([]);
    expect(fake.current.held.map((h) => h.command)).toContain('get_dashboard_summary');
  });

  it('a failed clear leaves the day as it was', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    fake.current.reply('clear_all_data', { err: 'database is locked' });
    const { result } = await mountShell();
    await act(async () => result.current.viewProps.onClearData());
    await advance(0);
    expect(result.current.viewProps.summary?.total_active_seconds).toBe(5400);
    expect(errors).toHaveBeenCalledWith('Failed to clear data:', expect.any(Error));
  });

  it('pausing sends the negated flag, then polls and fetches', async () => {
    const { result } = await mountShell();
    const before = summaries().length;
    await act(async () => result.current.viewProps.onToggleTracking());
    await advance(0);
    expect(fake.current.callsOf('toggle_tracking')[0].args).toEqual({ paused: true });
    expect(summaries()).toHaveLength(before + 1);
  });

  it('saving settings rejects with the program text and keeps the old settings', async () => {
    const { result } = await mountShell();
    fake.current.reply('save_settings', { err: 'invalid args `idleThresholdSeconds`' });
    const next = { idle_threshold_seconds: 90, autostart: true, language: 'en', theme: '', palette: 'nord' };
    await expect(result.current.viewProps.onSaveSettings(next)).rejects.toThrow('invalid args');
    expect(result.current.viewProps.settings.idle_threshold_seconds).toBe(30);

    fake.current.reply('save_settings', { ok: null });
    await act(async () => result.current.viewProps.onSaveSettings(next));
    expect(fake.current.callsOf('save_settings').at(-1)!.args).toEqual({
      idleThresholdSeconds: 90,
      autostart: true,
      language: 'en',
      palette: 'nord',
    });
    expect(result.current.viewProps.settings).toEqual(next);
  });

  it('names the CSV file by the UTC date: 00:30 in Berlin is still yesterday', async () => {
    vi.setSystemTime(new Date(2026, 2, 4, 0, 30));
    const created: Blob[] = [];
    URL.createObjectURL = (blob: Blob) => {
      created.push(blob);
      return 'blob:csv';
    };
    URL.revokeObjectURL = vi.fn();
    const names: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      names.push(this.download);
    });
    const { result } = await mountShell();
    await act(async () => result.current.viewProps.onExportCsv());
    await advance(0);
    expect(names).toEqual(['quorlane_export_2026-03-03.csv']);
    expect(created[0].type).toBe('text/csv;charset=utf-8;');
    expect(URL.revokeObjectURL).not.toHaveBeenCalled();
    await advance(5000);
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:csv');
  });
});

// The timeline refreshed by change key against a fake program that answers as the real one does:
// the settled entries (every stored one but the last) named by their count and a version that any
// edit raises, and only the entries after the kept ones sent.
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

describe('the timeline by change key', () => {
  beforeEach(() => {
    program.stored = [row(1), row(2), row(3)];
    program.version = 1;
    setLive(1);
    fake.current.reply('get_available_devices', { ok: [makeDevice('desk'), makeDevice('laptop')] });
    fake.current.reply('get_day_timeline', (args) => ({ ok: answer(args) }));
  });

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
