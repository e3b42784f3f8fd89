// A stand-in for lib/ipc in unit tests: answers each command from canned replies (or replies built
// from the call's arguments, at once or later), records every call with its arguments and the
// (fake) time, can hold replies back to release them in any order, and emits events.
import { downloadBlob } from '@/lib/download';

export type Settled = { ok: unknown } | { err: string };
export type Reply = Settled | 'hold' | ((args: Record<string, unknown>) => Settled | Promise<Settled>);

export interface RecordedCall {
  command: string;
  args: Record<string, unknown>;
  at: number;
}

interface Held {
  command: string;
  args: Record<string, unknown>;
  settle: (reply: Settled) => void;
}

export function createFakeIpc(initial: Record<string, Reply> = {}) {
  const replies = new Map<string, Reply>(Object.entries(initial));
  const calls: RecordedCall[] = [];
  const held: Held[] = [];
  const listeners = new Map<string, Set<(payload: unknown) => void>>();

  async function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
    calls.push({ command, args, at: Date.now() });
    const canned = replies.get(command) ?? { err: `Command ${command} not found` };
    const built = typeof canned === 'function' ? canned(args) : canned;
    const reply = built instanceof Promise ? await built : built;
    const settled =
      reply === 'hold' ? await new Promise<Settled>((settle) => held.push({ command, args, settle })) : reply;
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
    release(command: string, reply: Settled) {
      const index = held.findIndex((h) => h.command === command);
      if (index < 0) throw new Error(`no held call of ${command}`);
      const [call] = held.splice(index, 1);
      call.settle(reply);
      return call.args;
    },
  };
}

export type FakeIpc = ReturnType<typeof createFakeIpc>;

// The module that stands in for lib/ipc, answering through the fake a test made current:
// `vi.mock('@/lib/ipc', () => import('@/testing/fake-ipc').then((m) => m.ipcStandIn));`
let current: FakeIpc | undefined;

export function installFakeIpc(fake: FakeIpc): FakeIpc {
  current = fake;
  return fake;
}

function active(): FakeIpc {
  if (!current) throw new Error('no fake program: call installFakeIpc first');
  return current;
}

export const ipcStandIn = {
  invoke: <T>(command: string, args?: Record<string, unknown>) => active().ipc.invoke<T>(command, args),
  // Kept as the harness keeps it: downloaded by the browser.
  invokeToFile: async (command: string, args: Record<string, unknown>, file: { name: string; type: string }) =>
    downloadBlob(new Blob([await active().ipc.invoke<string>(command, args)], { type: file.type }), file.name),
  // Read by the page and sent, as under the harness.
  invokeOnChosenFile: <T>(_command: string, file: File, send: (file: File) => Promise<T>) => send(file),
  saveToFile: async (data: Blob, name: string) => downloadBlob(data, name),
  onEvent: (event: string, handler: (payload: unknown) => void) => active().ipc.onEvent(event, handler),
};
