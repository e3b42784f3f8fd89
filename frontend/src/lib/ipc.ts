// The only module that knows how the page reaches the program. Inside the program the WebKit
// message handler "quorlane" answers each call with a frame, and the program delivers events by
// calling `window.__quorlaneDispatch`; under the test harness the same frames come from
// `POST /ipc/<command>` and the events from the server-sent-event stream `/events`.

type Answer = { ok: unknown } | { err: unknown };
// What the program's window replies: the answer, or (`fetch`) where the pieces of a large text
// answer wait, each read once, in turn.
type Frame = Answer | { fetch: string[] };
type Handler = (payload: unknown) => void;

// How a fetched text answer is read: as a string, or kept as bytes in a Blob.
type Reading = 'text' | 'blob';

interface Transport {
  call(command: string, args: Record<string, unknown>, reading: Reading): Promise<Answer>;
  listen(event: string, handler: Handler): () => void;
}

interface MessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> };
    __quorlaneDispatch?: (event: string, payload: unknown) => void;
  }
}

function webkitTransport(bridge: MessageHandler): Transport {
  const handlers = new Map<string, Set<Handler>>();
  window.__quorlaneDispatch = (event, payload) => {
    handlers.get(event)?.forEach((handler) => handler(payload));
  };
  return {
    // The program answers with the frame's JSON text: the page's own parser reads it far more
    // cheaply than WebKit carries an object of thousands of rows between its processes.
    // A large text answer is fetched as plain text: no escaped copy to parse, no second copy in
    // the reply.
    call: async (command, args, reading) => {
      const reply = await bridge.postMessage({ cmd: command, args });
      const frame = (typeof reply === 'string' ? JSON.parse(reply) : reply) as Frame;
      if (!('fetch' in frame)) return frame;
      const pieces: (string | Blob)[] = [];
      for (const address of frame.fetch) {
        const response = await fetch(address);
        if (!response.ok) throw new Error(`The answer to ${command} could not be read (${response.status})`);
        pieces.push(reading === 'blob' ? await response.blob() : await response.text());
      }
      return { ok: reading === 'blob' ? new Blob(pieces) : pieces.join('') };
    },
    listen: (event, handler) => {
      const set = handlers.get(event) ?? new Set<Handler>();
      handlers.set(event, set);
      set.add(handler);
      return () => set.delete(handler);
    },
  };
}

function httpTransport(): Transport {
  let source: EventSource | undefined;
  return {
    call: async (command, args) => {
      const response = await fetch(`/ipc/${encodeURIComponent(command)}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(args),
      });
      return (await response.json()) as Answer;
    },
    listen: (event, handler) => {
      source ??= new EventSource('/events');
      const listener = (message: MessageEvent<string>) => handler(JSON.parse(message.data));
      source.addEventListener(event, listener);
      return () => source?.removeEventListener(event, listener);
    },
  };
}

let chosen: Transport | undefined;

function transport(): Transport {
  const bridge = window.webkit?.messageHandlers?.quorlane;
  chosen ??= bridge ? webkitTransport(bridge) : httpTransport();
  return chosen;
}

async function result(command: string, args: Record<string, unknown>, reading: Reading): Promise<unknown> {
  const frame = await transport().call(command, args, reading);
  if ('err' in frame) {
    throw new Error(typeof frame.err === 'string' ? frame.err : JSON.stringify(frame.err));
  }
  return frame.ok;
}

// Calls a command of the program. Resolves with its result; rejects with an Error whose message
// is the command's error text.
export async function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return (await result(command, args, 'text')) as T;
}

// Calls a command whose result is a text and resolves with that text's UTF-8 bytes as a Blob of
// `type`: a large one (a backup) never becomes a string of the page on its way to a file.
export async function invokeBlob(command: string, args: Record<string, unknown>, type: string): Promise<Blob> {
  const text = await result(command, args, 'blob');
  return new Blob([text instanceof Blob ? text : String(text)], { type });
}

// Calls `handler` with the payload of every `event` the program sends; returns the unsubscribe.
export function onEvent(event: string, handler: Handler): () => void {
  return transport().listen(event, handler);
}
