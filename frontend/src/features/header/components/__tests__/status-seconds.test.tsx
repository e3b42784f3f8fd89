// @vitest-environment jsdom
// The status card's ticking seconds come from the status clock and redraw only their own text:
// the header and the card around them do not render again for a tick, and the text comes as a new
// node rather than as an edit of the shown one.
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Header } from '@/features/header/components/header';
import { createStatusClock, type StatusClock } from '@/lib/status-clock';
import { makeStatus } from '@/testing/data-generators';
import type { CurrentStatus } from '@/types/ipc';

vi.mock('@/lib/ipc', () => ({ invoke: async () => null, onEvent: () => () => {} }));

// Every render of the header and of the status card asks for the language; the ticking text
// does not.
const renders = vi.hoisted(() => ({ count: 0 }));
vi.mock('@/lib/i18n/use-language', async (original) => {
  const real = await original<typeof import('@/lib/i18n/use-language')>();
  return {
    ...real,
    useLanguage: () => {
      renders.count++;
      return real.useLanguage();
    },
  };
});

afterEach(cleanup);
// The status card measures the texts it cuts to fit; jsdom lays nothing out.
vi.stubGlobal(
  'ResizeObserver',
  class {
    observe() {}
    disconnect() {}
  },
);

function renderHeader(status: CurrentStatus, statusClock?: StatusClock) {
  render(
    <Header
      currentStatus={status}
      statusClock={statusClock}
      onRefresh={vi.fn()}
      isLoading={false}
      theme="system"
      onCycleTheme={vi.fn()}
      onExitApp={vi.fn()}
      onSelectDevice={vi.fn()}
    />,
  );
}

describe('status seconds', () => {
  it.each([
    ['active', makeStatus({ elapsed_seconds: 125 }), 'status-elapsed', '2m 5s', '2m 6s'],
    ['idle', makeStatus({ is_idle: true, current_idle_seconds: 61 }), 'status-title', '1m 1s', '1m 2s'],
  ])('%s: a tick changes the seconds alone', (_state, status, testId, shown, ticked) => {
    const clock = createStatusClock();
    clock.set(status);
    renderHeader(status, clock);
    expect(screen.getByTestId(testId).textContent).toContain(shown);
    const before = renders.count;
    const shownNode = screen.getByTestId(testId).querySelector('span');
    act(() =>
      clock.set({ elapsed_seconds: status.elapsed_seconds + 1, current_idle_seconds: status.current_idle_seconds + 1 }),
    );
    expect(screen.getByTestId(testId).textContent).toContain(ticked);
    expect(renders.count).toBe(before);
    // The tick's text is a new node, not an edit of the shown one.
    expect(shownNode?.isConnected).toBe(false);
  });

  it("without a clock shows the status's own seconds", () => {
    renderHeader(makeStatus({ elapsed_seconds: 3725 }));
    expect(screen.getByTestId('status-elapsed').textContent).toBe('1h 2m 5s');
  });
});
