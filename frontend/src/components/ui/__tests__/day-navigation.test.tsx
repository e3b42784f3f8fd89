// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DayNavigation } from '@/components/ui/day-navigation';

vi.mock('@/lib/ipc', () => ({ invoke: async () => null, onEvent: () => () => {} }));

afterEach(cleanup);

describe('day navigation', () => {
  it.each([
    ['today, with history', true, false, [false, true], 'Previous Day'],
    ['a past day', false, false, [false, false], 'Previous Day'],
    ['the earliest day', false, true, [true, false], 'Reached earliest recorded data'],
    ['today is the earliest day', true, true, [true, true], 'Reached earliest recorded data'],
  ])('%s', (_name, isToday, isEarliestDay, disabled, prevTitle) => {
    const handlers = { onPrevDay: vi.fn(), onSetToday: vi.fn(), onNextDay: vi.fn() };
    render(<DayNavigation isToday={isToday} isEarliestDay={isEarliestDay} {...handlers} />);
    const prev = screen.getByTestId('prev-day') as HTMLButtonElement;
    const next = screen.getByTestId('next-day') as HTMLButtonElement;
    expect([prev.disabled, next.disabled]).toEqual(disabled);
    expect(prev.title).toBe(prevTitle);
    for (const id of ['prev-day', 'today', 'next-day']) fireEvent.click(screen.getByTestId(id));
    expect(handlers.onPrevDay).toHaveBeenCalledTimes(disabled[0] ? 0 : 1);
    expect(handlers.onNextDay).toHaveBeenCalledTimes(disabled[1] ? 0 : 1);
    expect(handlers.onSetToday).toHaveBeenCalledOnce();
  });
});
