import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

type Ipc = typeof import('@/lib/ipc');

// What the browser was given to download, under the harness.
const downloads = vi.hoisted(() => [] as { blob: Blob; name: string }[]);
vi.mock('@/lib/download', () => ({
  downloadBlob: (blob: Blob, name: string) => downloads.push({ blob, name }),
}));

// Each test loads the module afresh, so that it picks its transport from the stubs in place.
async function loadIpc(): Promise<Ipc> {
  vi.resetModules();
  return import('@/lib/ipc');
}

beforeEach(() => {
  vi.stubGlobal('window', {});
  downloads.length = 0;
});
afterEach(() => vi.unstubAllGlobals());

describe('inside the program (WebKit message handler)', () => {
  function stubBridge(answer: (message: { cmd: string; args: unknown }) => unknown) {
    const postMessage = vi.fn(async (message: { cmd: string; args: unknown }) => answer(message));
    const win = { webkit: { messageHandlers: { quorlane: { postMessage } } } } as unknown as Window;
    vi.stubGlobal('window', win);
    return { postMessage, win };
  }

  it('sends the command and its arguments and resolves with ok', async () => {
    const { postMessage } = stubBridge(() => ({ ok: { app_name: 'Code' } }));
    const ipc = await loadIpc();
    await expect(ipc.invoke('get_current_status')).resolves.toEqual({ app_name: 'Code' });
    await expect(ipc.invoke('toggle_tracking', { paused: true })).resolves.toEqual({ app_name: 'Code' });
    expect(postMessage.mock.calls.map(([m]) => m)).toEqual([
      { cmd: 'get_current_status', args: {} },
      { cmd: 'toggle_tracking', args: { paused: true } },
    ]);
  });

  it('rejects with the error text, null results resolve', async () => {
    stubBridge(({ cmd }) => (cmd === 'nope' ? { err: 'Command nope not found' } : { ok: null }));
    const ipc = await loadIpc();
    await expect(ipc.invoke('nope')).rejects.toThrow('Command nope not found');
    await expect(ipc.invoke('exit_app')).resolves.toBeNull();
  });

  it('reads a frame answered as JSON text like one answered as an object', async () => {
    stubBridge(({ cmd }) =>
      cmd === 'nope'
        ? JSON.stringify({ err: 'Command nope not found' })
        : JSON.stringify({ ok: [{ id: 1, title: '<b>x</b>' }] }),
    );
    const ipc = await loadIpc();
    await expect(ipc.invoke('get_day_timeline')).resolves.toEqual([{ id: 1, title: '<b>x</b>' }]);
    await expect(ipc.invoke('nope')).rejects.toThrow('Command nope not found');
  });

  // The pieces as the program serves them: each once, a missing one answered 404.
  function stubPieces(pieces: Record<string, string>) {
    const fetchMock = vi.fn(async (url: string) => {
      const body = pieces[url];
      delete pieces[url];
      return body === undefined
        ? { ok: false, status: 404, text: async (): Promise<string> => 'Not Found' }
        : { ok: true, status: 200, text: async (): Promise<string> => body };
    });
    vi.stubGlobal('fetch', fetchMock);
    return fetchMock;
  }

  it('reads a large text answer from its pieces in order, each once', async () => {
    const fetchMock = stubPieces({
      'quorlane://app/answers/2/0': 'caf\u00e9 \u2014',
      'quorlane://app/answers/2/1': ' "q"\n\\',
    });
    const addresses = ['quorlane://app/answers/2/0', 'quorlane://app/answers/2/1'];
    stubBridge(() => JSON.stringify({ fetch: addresses }));
    const ipc = await loadIpc();
    await expect(ipc.invoke('export_backup_data')).resolves.toBe('caf\u00e9 \u2014 "q"\n\\');
    expect(fetchMock.mock.calls.map(([url]) => url)).toEqual(addresses);
    await expect(ipc.invoke('export_backup_data')).rejects.toThrow(
      'The answer to export_backup_data could not be read (404)',
    );
  });

  // The program writes the file itself: the text never comes to the page, and the page starts no
  // download of its own.
  it('asks the program to save a text answer as a file and never downloads it', async () => {
    const fetchMock = stubPieces({});
    const { postMessage } = stubBridge(({ cmd }) =>
      JSON.stringify(cmd === 'export_csv_data' ? { ok: null } : { err: 'Backup export task failed: disk I/O error' }),
    );
    const ipc = await loadIpc();
    const file = { name: 'quorlane_export_2026-03-10.csv', type: 'text/csv;charset=utf-8;' };
    await expect(ipc.invokeToFile('export_csv_data', {}, file)).resolves.toBeUndefined();
    await expect(
      ipc.invokeToFile(
        'export_backup_data',
        { startMs: null, endMs: null },
        { name: 'b.qlbak', type: 'application/json' },
      ),
    ).rejects.toThrow('Backup export task failed: disk I/O error');
    expect(postMessage.mock.calls.map(([m]) => m)).toEqual([
      { cmd: 'export_csv_data', args: {}, saveAs: 'quorlane_export_2026-03-10.csv' },
      { cmd: 'export_backup_data', args: { startMs: null, endMs: null }, saveAs: 'b.qlbak' },
    ]);
    expect(fetchMock).not.toHaveBeenCalled();
    expect(downloads).toEqual([]);
  });

  // The program ran the chooser: it is told the file's name and reads the file itself, so that a
  // backup of hundreds of megabytes never passes through the page.
  it('hands a chosen file to the program by its name and never reads it', async () => {
    const { postMessage } = stubBridge(() => JSON.stringify({ ok: { total_records: 3 } }));
    const ipc = await loadIpc();
    const file = new File(['[]'], 'sao lưu (1).qlbak');
    const send = vi.fn(async () => ({ total_records: 0 }));
    await expect(ipc.invokeOnChosenFile('import_chosen_backup', file, send)).resolves.toEqual({ total_records: 3 });
    expect(postMessage.mock.calls.map(([m]) => m)).toEqual([
      { cmd: 'import_chosen_backup', args: { fileName: 'sao lưu (1).qlbak' } },
    ]);
    expect(send).not.toHaveBeenCalled();
  });

  // A file the page made goes to the program as its bytes, which WebKit would otherwise write
  // into the Downloads folder itself: every byte value, across the steps the conversion takes.
  it('hands the bytes of a file the page made to the program and never downloads them', async () => {
    const bytes = Uint8Array.from({ length: 70_001 }, (_, i) => (i * 7) % 256);
    const { postMessage } = stubBridge(({ args }) =>
      JSON.stringify((args as { base64: string }).base64 === '' ? { err: 'save_file: no bytes' } : { ok: null }),
    );
    const ipc = await loadIpc();
    await expect(
      ipc.saveToFile(new Blob([bytes], { type: 'image/png' }), 'Quorlane_Infographic_An.png'),
    ).resolves.toBeUndefined();
    await expect(ipc.saveToFile(new Blob([]), 'empty.png')).rejects.toThrow('save_file: no bytes');
    const [sent] = postMessage.mock.calls.map(([m]) => m as { cmd: string; args: { base64: string }; saveAs: string });
    expect({ cmd: sent.cmd, saveAs: sent.saveAs }).toEqual({ cmd: 'save_file', saveAs: 'Quorlane_Infographic_An.png' });
    expect(Uint8Array.from(atob(sent.args.base64), (c) => c.charCodeAt(0))).toEqual(bytes);
    expect(downloads).toEqual([]);
  });

  it('delivers dispatched events to subscribers until they unsubscribe', async () => {
    const { win } = stubBridge(() => ({ ok: null }));
    const ipc = await loadIpc();
    const seen: unknown[] = [];
    const other: unknown[] = [];
    const stop = ipc.onEvent('activity-updated', (p) => seen.push(p));
    ipc.onEvent('something-else', (p) => other.push(p));
    win.__quorlaneDispatch!('activity-updated', null);
    stop();
    win.__quorlaneDispatch!('activity-updated', null);
    expect(seen).toEqual([null]);
    expect(other).toEqual([]);
  });
});

describe('under the harness (HTTP and server-sent events)', () => {
  class FakeEventSource {
    static instances: FakeEventSource[] = [];
    listeners = new Map<string, Set<(e: { data: string }) => void>>();
    constructor(public url: string) {
      FakeEventSource.instances.push(this);
    }
    addEventListener(name: string, fn: (e: { data: string }) => void) {
      if (!this.listeners.has(name)) this.listeners.set(name, new Set());
      this.listeners.get(name)!.add(fn);
    }
    removeEventListener(name: string, fn: (e: { data: string }) => void) {
      this.listeners.get(name)?.delete(fn);
    }
    fire(name: string, data: string) {
      this.listeners.get(name)?.forEach((fn) => fn({ data }));
    }
  }

  beforeEach(() => {
    FakeEventSource.instances = [];
    vi.stubGlobal('EventSource', FakeEventSource);
  });

  it('posts the arguments as JSON to /ipc/<command> and unwraps the frame', async () => {
    const fetchMock = vi.fn(async (url: string) => ({
      json: async () => (url.endsWith('bad') ? { err: 'invalid args' } : { ok: 42 }),
    }));
    vi.stubGlobal('fetch', fetchMock);
    const ipc = await loadIpc();
    await expect(ipc.invoke('get_earliest_timestamp', { a: 1 })).resolves.toBe(42);
    await expect(ipc.invoke('bad')).rejects.toThrow('invalid args');
    expect(fetchMock).toHaveBeenCalledWith('/ipc/get_earliest_timestamp', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: '{"a":1}',
    });
  });

  // In the browser the page downloads the text itself, as bytes of the file's type.
  it('downloads a text answer kept as a file under its name; an error downloads nothing', async () => {
    vi.stubGlobal(
      'fetch',
      vi.fn(async (url: string) => ({
        json: async () => (url.endsWith('export_csv_data') ? { ok: 'caf\u00e9,"q"\n' } : { err: 'database is locked' }),
      })),
    );
    const ipc = await loadIpc();
    await ipc.invokeToFile('export_csv_data', {}, { name: 'quorlane_export_2026-03-10.csv', type: 'text/csv' });
    await expect(
      ipc.invokeToFile('export_backup_data', {}, { name: 'b.qlbak', type: 'application/json' }),
    ).rejects.toThrow('database is locked');
    expect(downloads.map((d) => [d.name, d.blob.type])).toEqual([['quorlane_export_2026-03-10.csv', 'text/csv']]);
    expect(new TextDecoder().decode(await downloads[0].blob.arrayBuffer())).toBe('caf\u00e9,"q"\n');
  });

  // The browser ran the chooser: only the page can read the file.
  it('sends a chosen file through the page and asks the program nothing of it', async () => {
    const fetchMock = vi.fn();
    vi.stubGlobal('fetch', fetchMock);
    const ipc = await loadIpc();
    const file = new File(['[]'], 'b.qlbak');
    const send = vi.fn(async (sent: File) => sent.text());
    await expect(ipc.invokeOnChosenFile('import_chosen_backup', file, send)).resolves.toBe('[]');
    expect(send).toHaveBeenCalledWith(file);
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('downloads a file the page made under its name', async () => {
    const fetchMock = vi.fn();
    vi.stubGlobal('fetch', fetchMock);
    const ipc = await loadIpc();
    const picture = new Blob([new Uint8Array([0x89, 0x50, 0x4e, 0x47])], { type: 'image/png' });
    await ipc.saveToFile(picture, 'Quorlane_Infographic_An.png');
    expect(downloads).toEqual([{ blob: picture, name: 'Quorlane_Infographic_An.png' }]);
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('opens one event stream and parses each payload', async () => {
    const ipc = await loadIpc();
    const seen: unknown[] = [];
    const stop = ipc.onEvent('activity-updated', (p) => seen.push(p));
    ipc.onEvent('activity-updated', () => {});
    expect(FakeEventSource.instances.map((s) => s.url)).toEqual(['/events']);
    FakeEventSource.instances[0].fire('activity-updated', 'null');
    stop();
    FakeEventSource.instances[0].fire('activity-updated', 'null');
    expect(seen).toEqual([null]);
  });
});
