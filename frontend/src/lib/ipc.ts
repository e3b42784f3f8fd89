// The only module that knows how the page reaches the program. Inside the program the WebKit
// message handler "quorlane" answers each call with a frame, and the program delivers events by
// calling `window.__quorlaneDispatch`; under the test harness the same frames come from
// `POST /ipc/<command>` and the events from the server-sent-event stream `/events`.
// A file the user keeps (an export, the overview's picture) is written by the program itself into
// the Downloads folder when the page runs in its window; under the harness the browser downloads
// it. Likewise a file the user chose is read by the program itself in its window, whose file
// chooser is the program's own; under the harness the page sends its content.
import { downloadBlob } from '@/lib/download';

type Answer = { ok: unknown } | { err: unknown };
// What the program's window replies: the answer, or (`fetch`) where the pieces of a large text
// answer wait, each read once, in turn.
type Frame = Answer | { fetch: string[] };
type Handler = (payload: unknown) => void;

// The file a text answer is kept in: its suggested name and its media type.
export interface FileToSave {
  name: string;
  type: string;
}

interface Transport {
  call(command: string, args: Record<string, unknown>): Promise<Answer>;
  // Keeps a text answer as a file (invokeToFile).
  save(command: string, args: Record<string, unknown>, file: FileToSave): Promise<void>;
  // Whether the program ran the page's file chooser and so can read a chosen file by its name.
  readsChosenFiles: boolean;
  // Keeps data the page made as a file (saveToFile).
  keep(data: Blob, name: string): Promise<void>;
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

function unwrap(frame: Answer): unknown {
  if ('err' in frame) {
    throw new Error(typeof frame.err === 'string' ? frame.err : JSON.stringify(frame.err));
  }
  return frame.ok;
}

// Bytes per step of the base64 conversion: a step's characters are one function call's arguments.
const base64StepBytes = 0x8000;

// The bytes of `data` as base64 text.
async function base64Of(data: Blob): Promise<string> {
  const bytes = new Uint8Array(await data.arrayBuffer());
  let binary = '';
  for (let at = 0; at < bytes.length; at += base64StepBytes) {
    binary += String.fromCharCode(...bytes.subarray(at, at + base64StepBytes));
  }
  return btoa(binary);
}

function webkitTransport(bridge: MessageHandler): Transport {
  const handlers = new Map<string, Set<Handler>>();
  window.__quorlaneDispatch = (event, payload) => {
    handlers.get(event)?.forEach((handler) => handler(payload));
  };
  // The program answers with the frame's JSON text: the page's own parser reads it far more
  // cheaply than WebKit carries an object of thousands of rows between its processes.
  const post = async (message: Record<string, unknown>): Promise<Frame> => {
    const reply = await bridge.postMessage(message);
    return (typeof reply === 'string' ? JSON.parse(reply) : reply) as Frame;
  };
  return {
    // A large text answer is fetched as plain text: no escaped copy to parse, no second copy in
    // the reply.
    call: async (command, args) => {
      const frame = await post({ cmd: command, args });
      if (!('fetch' in frame)) return frame;
      const pieces: string[] = [];
      for (const address of frame.fetch) {
        const response = await fetch(address);
        if (!response.ok) throw new Error(`The answer to ${command} could not be read (${response.status})`);
        pieces.push(await response.text());
      }
      return { ok: pieces.join('') };
    },
    // The text never crosses into the page: WebKit would copy it between its processes piece by
    // piece, then again as a download.
    save: async (command, args, file) => {
      const frame = await post({ cmd: command, args, saveAs: file.name });
      if ('fetch' in frame) throw new Error(`The program answered ${command} instead of saving it`);
      unwrap(frame);
    },
    readsChosenFiles: true,
    // The program writes the bytes itself, as it writes a text answer: WebKit's own download
    // would write into the Downloads folder behind the program's back.
    keep: async (data, name) => {
      const frame = await post({ cmd: 'save_file', args: { base64: await base64Of(data) }, saveAs: name });
      if ('fetch' in frame) throw new Error('The program answered save_file instead of saving it');
      unwrap(frame);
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
  const call = async (command: string, args: Record<string, unknown>): Promise<Answer> => {
    const response = await fetch(`/ipc/${encodeURIComponent(command)}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(args),
    });
    return (await response.json()) as Answer;
  };
  return {
    call,
    save: async (command, args, file) => {
      const text = unwrap(await call(command, args));
      downloadBlob(new Blob([String(text)], { type: file.type }), file.name);
    },
    readsChosenFiles: false,
    keep: async (data, name) => downloadBlob(data, name),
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

// Calls a command of the program. Resolves with its result; rejects with an Error whose message
// is the command's error text.
export async function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return unwrap(await transport().call(command, args)) as T;
}

// Calls a command whose result is a text and keeps that text as a file in the Downloads folder,
// under `file.name` (made safe, numbered when taken). In the program's window it resolves once the
// file is saved or the page has been told why not ("file-saved", "file-save-failed"); under the
// harness once the browser has the download. Rejects with the command's error text.
export function invokeToFile(command: string, args: Record<string, unknown>, file: FileToSave): Promise<void> {
  return transport().save(command, args, file);
}

// Hands `file`, which the user chose, to a command. In the program's window `command` is called
// with the file's name (`fileName`) and the program reads the file its chooser gave: the content
// never enters the page. Under the harness, whose browser ran the chooser, `send` hands the
// content over instead.
export function invokeOnChosenFile<T>(command: string, file: File, send: (file: File) => Promise<T>): Promise<T> {
  return transport().readsChosenFiles ? invoke<T>(command, { fileName: file.name }) : send(file);
}

// Keeps `data` that the page made (a picture) as a file in the Downloads folder, under `name` (made
// safe, numbered when taken). In the program's window it resolves once the file is saved or the
// page has been told why not ("file-saved", "file-save-failed"); under the harness once the
// browser has the download. Rejects when the program refuses the call.
export function saveToFile(data: Blob, name: string): Promise<void> {
  return transport().keep(data, name);
}

// Calls `handler` with the payload of every `event` the program sends; returns the unsubscribe.
export function onEvent(event: string, handler: Handler): () => void {
  return transport().listen(event, handler);
}
