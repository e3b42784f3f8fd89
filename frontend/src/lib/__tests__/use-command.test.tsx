// @vitest-environment jsdom
import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

// Each call of the command waits until the test answers it, so replies can arrive in any order.
const pending: { args: unknown; resolve: (v: unknown) => void; reject: (e: Error) => void }[] = [];
vi.mock('@/lib/ipc', () => ({
  invoke: (_command: string, args: unknown) =>
    new Promise((resolve, reject) => pending.push({ args, resolve, reject })),
  onEvent: () => () => {},
}));

const { useCommand } = await import('@/lib/use-command');
const { invoke } = await import('@/lib/ipc');
const getDay = (day: string) => invoke<string>('cmd', { day });
const getPlain = () => invoke<string>('cmd', {});

afterEach(() => {
  cleanup();
  pending.length = 0;
});

describe('useCommand', () => {
  it('keeps the answer to the newest request when an older one answers last', async () => {
    const { result, rerender } = renderHook(({ day }) => useCommand(getDay, [day]), {
      initialProps: { day: 'A' },
    });
    rerender({ day: 'B' });
    expect(pending.map((p) => p.args)).toEqual([{ day: 'A' }, { day: 'B' }]);

    await act(async () => pending[1].resolve('answer B'));
    await waitFor(() => expect(result.current.data).toBe('answer B'));
    await act(async () => pending[0].resolve('answer A'));
    expect(result.current.data).toBe('answer B');
    expect(result.current.loading).toBe(false);
  });

  it('ignores a late failure of an older request and shows a failure of the newest', async () => {
    const quiet = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { result } = renderHook(() => useCommand(getPlain, [], { failure: 'Failed to load:' }));
    act(() => {
      void result.current.refetch();
    });
    await act(async () => pending[1].resolve('fresh'));
    await act(async () => pending[0].reject(new Error('old failure')));
    expect(result.current.data).toBe('fresh');
    expect(result.current.error).toBeUndefined();

    act(() => {
      void result.current.refetch();
    });
    await act(async () => pending[2].reject(new Error('Database is locked')));
    expect(result.current.error).toBe('Database is locked');
    expect(result.current.data).toBe('fresh');
    expect(quiet.mock.calls).toEqual([
      ['Failed to load:', 'old failure'],
      ['Failed to load:', 'Database is locked'],
    ]);
    quiet.mockRestore();
  });

  it('keeps a failure without a text to write in its state alone', async () => {
    const quiet = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { result } = renderHook(() => useCommand(getPlain, []));
    await act(async () => pending[0].reject(new Error('no profile')));
    expect(result.current.error).toBe('no profile');
    expect(result.current.loading).toBe(false);
    expect(quiet).not.toHaveBeenCalled();
    quiet.mockRestore();
  });
});
