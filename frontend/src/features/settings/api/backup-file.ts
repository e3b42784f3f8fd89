// The backup file commands: the whole database as backup text, and the merge of such a text.
import { invoke } from '@/lib/ipc';
import type { ImportResult } from '@/types/ipc';

export function exportBackupData(): Promise<string> {
  return invoke<string>('export_backup_data', { startMs: null, endMs: null });
}

export function importBackupData(jsonContent: string): Promise<ImportResult> {
  return invoke<ImportResult>('import_backup_data', { jsonContent });
}
