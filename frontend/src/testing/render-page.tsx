// The whole page against the fake program, on a stopped clock in a pinned time zone: timers move
// only when a test moves them. Each test file mocks lib/ipc with the stand-in first:
//   vi.mock('@/lib/ipc', () => import('@/testing/fake-ipc').then((m) => m.ipcStandIn));
import { act, cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { vi } from 'vitest';
import { App } from '@/app/app';
import { clearPageCaches } from '@/lib/page-caches';
import { createFakeIpc, installFakeIpc, type Reply } from '@/testing/fake-ipc';
import {
  makeDevice,
  makePlatformInfo,
  makeProfile,
  makeStatus,
  makeSummary,
  wholeTimeline,
} from '@/testing/data-generators';

// What the program answers at the page's start: one device, an empty day, no company.
export function startReplies(): Record<string, Reply> {
  return {
    get_available_devices: { ok: [makeDevice('desk')] },
    get_platform_info: { ok: makePlatformInfo() },
    get_settings: { ok: { idle_threshold_seconds: 30, autostart: false } },
    get_earliest_timestamp: { ok: null },
    get_current_status: {
      ok: makeStatus({ window_title: 'main.cpp', category: 'Core Work', elapsed_seconds: 60, current_idle_seconds: 0 }),
    },
    get_company_info: { ok: { name: '', logo_url: '', website_url: '' } },
    get_profile: { ok: makeProfile({ name: '', role: '', company: '', bio: '' }) },
    get_dashboard_summary: { ok: makeSummary() },
    get_day_timeline: { ok: wholeTimeline([]) },
    save_language: { ok: null },
    save_theme: { ok: null },
    save_palette: { ok: null },
    exit_app: { ok: null },
    'plugin:opener|open_url': { ok: null },
  };
}

export interface PageOptions {
  nowMs: number;
  replies?: Record<string, Reply>;
  // The language the page finds stored from an earlier start.
  language?: string;
  timeZone?: string;
}

// Lets every answer and effect due by `ms` from now run.
export async function settle(ms = 0): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

function stubBrowser() {
  vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener() {}, removeEventListener() {} }));
  vi.stubGlobal(
    'ResizeObserver',
    class {
      observe() {}
      unobserve() {}
      disconnect() {}
    },
  );
}

export async function renderPage({ nowMs, replies = {}, language, timeZone = 'Europe/Berlin' }: PageOptions) {
  vi.stubEnv('TZ', timeZone);
  vi.useFakeTimers({ now: nowMs });
  stubBrowser();
  localStorage.clear();
  if (language) localStorage.setItem('quorlane_language', language);
  const fake = installFakeIpc(createFakeIpc({ ...startReplies(), ...replies }));
  const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
  render(<App />);
  await settle();
  return { fake, user };
}

// Settings as the program stores them, in `language` with the light theme.
export function storedSettings(language: string): Reply {
  return { ok: { idle_threshold_seconds: 30, autostart: false, language, theme: 'light', palette: 'default' } };
}

// Opens a view from the sidebar and lets it load.
export async function openView(tab: string): Promise<void> {
  act(() => screen.getByTestId(`nav-${tab}`).click());
  await settle();
}

export function resetPage(): void {
  cleanup();
  clearPageCaches();
  vi.useRealTimers();
  vi.unstubAllEnvs();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
}
