// A stand-in for lib/ipc in unit tests: answers each command from canned replies, records every
// call with its arguments and the (fake) time, can hold replies back to release them in any
// order, and emits events.
export type Reply = { ok: unknown } | { err: string } | 'hold';

export interface RecordedCall {
  command: string;
  args: Record<string, unknown>;
  at: number;
}

interface Held {
  command: string;
  args: Record<string, unknown>;
  settle: (reply: { ok: unknown } | { err: string }) => void;
}

export function createFakeIpc(initial: Record<string, Reply> = {}) {
  const replies = new Map<string, Reply>(Object.entries(initial));
  const calls: RecordedCall[] = [];
  const held: Held[] = [];
  const listeners = new Map<string, Set<(payload: unknown) => void>>();

  async function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
    calls.push({ command, args, at: Date.now() });
    const reply = replies.get(command) ?? { err: `Command ${command} not found` };
    const settled =
      reply === 'hold'
        ? await new Promise<{ ok: unknown } | { err: string }>((settle) =>
            held.push({ command, args, settle }),
          )
        : reply;
    if ('err' in settled) throw new Error(settled.err);
    return structuredClone(settled.ok) as T;
  }

  function onEvent(event: string, handler: (payload: unknown) => void): () => void {
    const set = listeners.get(event) ?? new Set();
    listeners.set(event, set);
    set.add(handler);
    return () => set.delete(handler);
  }

  return {
    ipc: { invoke, onEvent },
    calls,
    held,
    reply(command: string, reply: Reply) {
      replies.set(command, reply);
    },
    emit(event: string, payload: unknown = null) {
      listeners.get(event)?.forEach((handler) => handler(payload));
    },
    listenerCount(event: string) {
      return listeners.get(event)?.size ?? 0;
    },
    callsOf(command: string) {
      return calls.filter((call) => call.command === command);
    },
    // Answers the oldest held call of `command`.
    release(command: string, reply: { ok: unknown } | { err: string }) {
      const index = held.findIndex((h) => h.command === command);
      if (index < 0) throw new Error(`no held call of ${command}`);
      const [call] = held.splice(index, 1);
      call.settle(reply);
      return call.args;
    },
  };
}

export type FakeIpc = ReturnType<typeof createFakeIpc>;
