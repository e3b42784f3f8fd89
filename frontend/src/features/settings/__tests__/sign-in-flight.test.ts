// At most one sign-in runs: asking again while one waits joins it, and a finished one (whether
// it succeeded or failed) lets the next start.
import { describe, expect, it, vi } from 'vitest';
import { createFakeIpc, type FakeIpc } from '@/testing/fake-ipc';

const fake = vi.hoisted(() => ({ current: undefined as unknown as FakeIpc }));
vi.mock('@/lib/ipc', () => ({
  invoke: (command: string, args?: Record<string, unknown>) => fake.current.ipc.invoke(command, args),
  onEvent: (event: string, handler: (payload: unknown) => void) => fake.current.ipc.onEvent(event, handler),
}));

const { beginSignIn, signInUnderWay } = await import('@/features/settings/hooks/sign-in-flight');

const account = { email: 'ana@example.com', name: 'Ana', picture: null, refresh_token: 'r' };

describe('sign-in flight', () => {
  it('joins a waiting sign-in and starts anew after it ends either way', async () => {
    fake.current = createFakeIpc({ google_start_auth: 'hold' });
    expect(signInUnderWay()).toBeUndefined();
    const first = beginSignIn();
    expect(beginSignIn()).toBe(first);
    expect(signInUnderWay()).toBe(first);
    expect(fake.current.callsOf('google_start_auth')).toHaveLength(1);
    expect(fake.current.callsOf('google_start_auth')[0].args).toEqual({
      customClientId: null,
      customClientSecret: null,
    });

    fake.current.release('google_start_auth', { err: 'Hết thời gian chờ đăng nhập' });
    await expect(first).rejects.toThrow('Hết thời gian chờ đăng nhập');
    expect(signInUnderWay()).toBeUndefined();

    const second = beginSignIn();
    expect(second).not.toBe(first);
    fake.current.release('google_start_auth', { ok: account });
    await expect(second).resolves.toEqual(account);
    expect(signInUnderWay()).toBeUndefined();
    expect(fake.current.callsOf('google_start_auth')).toHaveLength(2);
  });
});
