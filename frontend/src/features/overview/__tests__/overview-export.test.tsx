// @vitest-environment jsdom
// The export button against a renderer that succeeds or fails: the busy state, the notice and
// its end, the file name, the rendered area drawn on the whole canvas and the program's icon drawn
// again over it, and a failure that leaves no notice and a usable button.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeIpc, type FakeIpc } from '@/testing/fake-ipc';
import { renderedCopy, stubPictureCanvas } from '@/testing/picture-canvas';
import type { LifetimeOverview } from '@/types/ipc';

const fake = vi.hoisted(() => ({ current: undefined as unknown as FakeIpc }));
const renderer = vi.hoisted(() => ({ toSvg: vi.fn() }));
vi.mock('@/lib/ipc', async () => {
  const { downloadBlob } = await import('@/lib/download');
  return {
    invoke: (command: string, args?: Record<string, unknown>) => fake.current.ipc.invoke(command, args),
    onEvent: (event: string, handler: (payload: unknown) => void) => fake.current.ipc.onEvent(event, handler),
    // Kept as the harness keeps it: downloaded by the browser.
    saveToFile: async (data: Blob, name: string) => downloadBlob(data, name),
  };
});
vi.mock('html-to-image', () => renderer);

const { OverviewView } = await import('@/features/overview/components/overview-view');

const overview = {
  total_active_seconds: 7200,
  total_idle_seconds: 0,
  total_days_tracked: 2,
  all_time_longest_streak_seconds: 1800,
  peak_day_date: '2026-01-05',
  peak_day_active_seconds: 3600,
  top_categories: [{ category: 'Core Work', total_seconds: 3600, percentage: 50, color: '#1d4ed8' }],
  day_type_counts: {
    hard_work_days: 0,
    light_days: 0,
    online_days: 0,
    lazy_work_days: 0,
    zen_master_days: 0,
    offline_days: 2,
    other_days: 0,
    total_days: 2,
  },
  golden_focus_hour_start: 9,
  golden_focus_hour_end: 11,
  peak_day_of_week: 'Monday',
  top_apps: [],
  top_websites: [],
} satisfies LifetimeOverview;

let saved: string[];
let pictures: Blob[];

beforeEach(() => {
  vi.useFakeTimers();
  fake.current = createFakeIpc({
    get_lifetime_overview: { ok: overview },
    get_profile: {
      ok: { name: 'Ann   Lee', role: '', company: '', bio: '', avatar_base64: '', daily_target_hours: 8 },
    },
  });
  saved = [];
  pictures = [];
  // The picture leaves as an object address of the page's own, which the browser downloads.
  URL.createObjectURL = (blob: Blob) => {
    pictures.push(blob);
    return 'blob:picture';
  };
  URL.revokeObjectURL = vi.fn();
  vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
    saved.push(this.download);
  });
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  renderer.toSvg.mockReset();
});

async function mounted() {
  render(<OverviewView />);
  await act(async () => {});
  return screen.getByTestId('export-button') as HTMLButtonElement;
}

// The first render of the whole dossier is slow on a busy machine; the bound only stops a hang.
describe('picture export', { timeout: 30_000 }, () => {
  it('is busy while rendering, saves under the profile name, then shows the notice for 3 s', async () => {
    stubPictureCanvas();
    let finish: (copy: string) => void = () => {};
    renderer.toSvg.mockReturnValue(new Promise((resolve) => (finish = resolve)));
    const button = await mounted();
    fireEvent.click(button);
    expect(button.disabled).toBe(true);
    expect(button.textContent).toBe('Exporting...');

    await act(async () => finish(renderedCopy));
    expect(saved).toEqual(['Quorlane_Infographic_Ann_Lee.png']);
    expect(pictures.map((p) => p.type)).toEqual(['image/png']);
    expect(button.disabled).toBe(false);
    expect(button.textContent).toBe('Image saved!');
    act(() => vi.advanceTimersByTime(2999));
    expect(button.textContent).toBe('Image saved!');
    act(() => vi.advanceTimersByTime(1));
    expect(button.textContent).toBe('Export Infographic');
  });

  it('a failed render saves nothing, shows no notice and frees the button', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    renderer.toSvg.mockRejectedValue(new Error('tainted canvas'));
    const button = await mounted();
    await act(async () => fireEvent.click(button));
    expect(saved).toEqual([]);
    expect(pictures).toEqual([]);
    expect(button.disabled).toBe(false);
    expect(button.textContent).toBe('Export Infographic');
    expect(error).toHaveBeenCalledWith('Failed to export infographic image:', expect.any(Error));
  });

  // WebKit draws the rendered area before the pictures inside it are decoded: the icon is drawn
  // again at its place in the padded picture, over the area, and only pictures that loaded are.
  // The area measures nothing in jsdom: 896 + 48 wide, drawn at 4 canvas pixels per pixel.
  it('draws the area on the whole canvas, then the loaded program icon at its place', async () => {
    vi.spyOn(HTMLImageElement.prototype, 'complete', 'get').mockReturnValue(true);
    vi.spyOn(HTMLImageElement.prototype, 'naturalWidth', 'get').mockReturnValue(256);
    const drawn = stubPictureCanvas();
    renderer.toSvg.mockResolvedValue(renderedCopy);
    const button = await mounted();
    await act(async () => fireEvent.click(button));
    expect(saved).toEqual(['Quorlane_Infographic_Ann_Lee.png']);
    expect(drawn).toHaveLength(2);
    expect((drawn[0].picture as HTMLImageElement).src).toMatch(/^data:image\/svg\+xml;/);
    expect(drawn[0]).toMatchObject({ x: 0, y: 0, width: 944 * 4, height: 48 * 4 });
    expect((drawn[1].picture as HTMLImageElement).alt).toBe('Quorlane');
    expect(drawn[1]).toMatchObject({ x: 96, y: 96 });
  });
});
