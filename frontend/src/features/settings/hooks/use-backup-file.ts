// Backup file export (a file named by the local time, kept in the Downloads folder; one at a time)
// and import (a chosen file read as text, merged by the program; a large one in pieces). Failures
// are alerted with the program's text.
import { useCallback, useState, type ChangeEvent } from 'react';
import { exportBackupFile, importBackupFile } from '@/features/settings/api/backup-file';
import { useBusyAction } from '@/features/settings/hooks/use-busy-action';
import { backupFileName, errorText } from '@/features/settings/lib/settings-rules';
import type { ImportResult } from '@/types/ipc';
import { reportFailure } from '@/lib/report-failure';

export interface BackupFileInputs {
  onImportResult: (result: ImportResult) => void;
  onDataImported: () => void;
  now?: () => Date;
}

export function useBackupFile({ onImportResult, onDataImported, now = () => new Date() }: BackupFileInputs) {
  const [importing, setImporting] = useState(false);

  const exportOnce = useCallback(async () => {
    try {
      await exportBackupFile(backupFileName(now()));
    } catch (error) {
      reportFailure('Failed to export .qlbak:', error);
      window.alert(`Export failed: ${errorText(error, String(error))}`);
    }
  }, [now]);
  const { busy: exporting, run: exportFile } = useBusyAction(exportOnce);

  // Emptied first, so that choosing the same file again still reports a change.
  const chooseFile = useCallback((input: HTMLInputElement | null) => {
    if (!input) return;
    input.value = '';
    input.click();
  }, []);

  const onFileChosen = useCallback(
    async (event: ChangeEvent<HTMLInputElement>) => {
      const file = event.target.files?.[0];
      if (!file) return;
      setImporting(true);
      try {
        if (file.size === 0) return;
        const result = await importBackupFile(file);
        onImportResult(result);
        onDataImported();
      } catch (error) {
        reportFailure('Failed to import backup:', error);
        window.alert(`Import error: ${errorText(error, String(error))}`);
      } finally {
        setImporting(false);
      }
    },
    [onDataImported, onImportResult],
  );

  return { exporting, importing, exportFile, chooseFile, onFileChosen };
}
