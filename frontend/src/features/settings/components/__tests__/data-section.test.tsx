// @vitest-environment jsdom
// The backup file over the fake program: export under the local date and time, import with its
// result dialog (the same file again too), empty and failed files; both exports busy while they run.
import { act, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { resetPage, settle } from '@/testing/render-page';
import { byId, click, count, disabled, languages, openSettings, text } from './settings-page';

vi.mock('@/lib/ipc', () => import('@/testing/fake-ipc').then((m) => m.ipcStandIn));

afterEach(resetPage);

// Picks `content` as the chosen file, as the window's file chooser does after the import button.
async function chooseFile(content: string) {
  await click('import-qlbak');
  const input = screen.getByTestId('settings-view').querySelector<HTMLInputElement>('input[type="file"]')!;
  // What the view reads of a chosen file (the test DOM's own files cannot read themselves).
  const file = { name: 'mine.qlbak', size: content.length, text: async () => content };
  await act(async () => {
    fireEvent.change(input, { target: { files: [file] } });
  });
  await settle();
}

describe('backup file', () => {
  it('export downloads the text under the local date and time', async () => {
    const backup = '{"metadata":{"version":"1.0"},"intervals":[]}';
    const saved: { name: string; blob: Blob }[] = [];
    let pending: Blob | undefined;
    vi.stubGlobal(
      'URL',
      Object.assign(URL, { createObjectURL: (blob: Blob) => ((pending = blob), 'blob:file'), revokeObjectURL() {} }),
    );
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      saved.push({ name: this.download, blob: pending! });
    });
    // 00:30 on 5 March 2025 in Ho Chi Minh City is still 4 March in UTC.
    const { fake } = await openSettings({
      nowMs: Date.UTC(2025, 2, 4, 17, 30, 0),
      timeZone: 'Asia/Ho_Chi_Minh',
      replies: { export_backup_data: { ok: backup } },
    });
    await click('export-qlbak');
    expect(saved.map((s) => s.name)).toEqual(['quorlane_backup_20250305_003000.qlbak']);
    const reader = new FileReader();
    reader.readAsText(saved[0].blob);
    await settle(10);
    expect(reader.result).toBe(backup);
    expect(fake.callsOf('export_backup_data')[0].args).toEqual({ startMs: null, endMs: null });
    expect(disabled('export-qlbak')).toBe(false);
  });

  it('a failed export alerts the error and frees the button', async () => {
    const { alerts, logged } = await openSettings({ replies: { export_backup_data: { err: 'database is locked' } } });
    await click('export-qlbak');
    expect(alerts()).toEqual(['Export failed: database is locked']);
    expect(logged('Failed to export .qlbak:')).toBe(true);
    expect(disabled('export-qlbak')).toBe(false);
  });

  it.each(languages)('%s: import shows the result dialog; the same file can be chosen again', async (lang) => {
    const { fake } = await openSettings({ lang });
    const results = [
      { total_records: 1234, imported_count: 1234, skipped_duplicates: 0, days_recalculated: 1 },
      { total_records: 1234, imported_count: 0, skipped_duplicates: 1234, days_recalculated: 0 },
    ];
    for (const result of results) {
      fake.reply('import_backup_data', { ok: result });
      await chooseFile('{"intervals":[1]}');
      const values = ['import-total', 'import-imported', 'import-skipped', 'import-days'].map(text);
      expect(values).toEqual([
        result.total_records.toLocaleString('en-US'),
        result.imported_count.toLocaleString('en-US'),
        result.skipped_duplicates.toLocaleString('en-US'),
        `${result.days_recalculated} ngày`,
      ]);
      await click('import-ok');
      expect(count('import-dialog')).toBe(0);
    }
    expect(fake.callsOf('import_backup_data').map((c) => c.args)).toEqual([
      { jsonContent: '{"intervals":[1]}' },
      { jsonContent: '{"intervals":[1]}' },
    ]);
    expect(fake.callsOf('get_available_devices'), 'the shell reloads after each import').toHaveLength(3);
  });

  it('an empty file imports nothing; a failed import alerts the program text', async () => {
    const { fake, alerts, logged } = await openSettings({
      replies: { import_backup_data: { err: 'Invalid backup file format: expected value at line 1 column 1' } },
    });
    await chooseFile('');
    expect(disabled('import-qlbak')).toBe(false);
    await chooseFile('not a backup');
    expect(
      fake.callsOf('import_backup_data').map((c) => c.args.jsonContent),
      'the empty file sent nothing',
    ).toEqual(['not a backup']);
    expect(alerts()).toEqual(['Import error: Invalid backup file format: expected value at line 1 column 1']);
    expect(logged('Failed to import backup:')).toBe(true);
    expect(disabled('import-qlbak')).toBe(false);
    expect(count('import-dialog')).toBe(0);
  });
});

describe('export buttons', () => {
  const labels = {
    en: { csv: 'Export CSV', qlbak: 'Export .qlbak Backup', busy: 'Exporting...' },
    vi: { csv: 'Xuất CSV', qlbak: 'Xuất bản sao lưu .qlbak', busy: 'Đang xuất...' },
  };

  // The second click of a double click comes before the page draws the button disabled: it must
  // not start a second export, which would save a second, identical file.
  it.each(languages)('%s: a running export is busy and a double click saves one file', async (lang) => {
    const saved: string[] = [];
    vi.stubGlobal('URL', Object.assign(URL, { createObjectURL: () => 'blob:file', revokeObjectURL() {} }));
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      saved.push(this.download);
    });
    const { fake } = await openSettings({ lang, replies: { export_csv_data: 'hold', export_backup_data: 'hold' } });
    const exports = [
      { id: 'export-csv', command: 'export_csv_data', label: labels[lang].csv, file: /^quorlane_export_.*\.csv$/ },
      {
        id: 'export-qlbak',
        command: 'export_backup_data',
        label: labels[lang].qlbak,
        file: /^quorlane_backup_.*\.qlbak$/,
      },
    ];
    for (const { id, command, label, file } of exports) {
      expect(text(id)).toBe(label);
      expect(byId(id).getAttribute('aria-busy')).toBe('false');
      act(() => {
        byId(id).click();
        byId(id).click();
      });
      await settle();
      expect(disabled(id)).toBe(true);
      expect(byId(id).getAttribute('aria-busy')).toBe('true');
      expect(text(id)).toBe(labels[lang].busy);
      await click(id);
      expect(fake.callsOf(command), 'one export for every press while it runs').toHaveLength(1);

      fake.release(command, { ok: 'text' });
      await settle();
      expect(disabled(id)).toBe(false);
      expect(byId(id).getAttribute('aria-busy')).toBe('false');
      expect(text(id)).toBe(label);
      expect(saved.at(-1)).toMatch(file);
    }
    expect(saved).toHaveLength(2);
  });

  it('a failed CSV export frees its button', async () => {
    const { fake, logged } = await openSettings({ replies: { export_csv_data: { err: 'database is locked' } } });
    await click('export-csv');
    expect(logged('Failed to export CSV:')).toBe(true);
    expect(disabled('export-csv')).toBe(false);
    await click('export-csv');
    expect(fake.callsOf('export_csv_data')).toHaveLength(2);
  });
});
