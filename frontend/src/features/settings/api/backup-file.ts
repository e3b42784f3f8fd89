// The backup file commands: the whole database as a backup file, and the merge of a chosen backup
// file. In the program's window the program reads the chosen file itself. Elsewhere the page sends
// its text: a file larger than one piece in pieces, each decoded as UTF-8 in turn (a character cut
// between two pieces is joined again), then merged as a whole.
import { invoke, invokeOnChosenFile, invokeToFile } from '@/lib/ipc';
import type { ImportResult } from '@/types/ipc';

// Larger files than this go in pieces: the most text one request to the program carries.
export const importPieceBytes = 64 * 1024 * 1024;

// The backup of every interval, kept as the file `name` in the Downloads folder.
export function exportBackupFile(name: string): Promise<void> {
  return invokeToFile('export_backup_data', { startMs: null, endMs: null }, { name, type: 'application/json' });
}

export function importBackupData(jsonContent: string): Promise<ImportResult> {
  return invoke<ImportResult>('import_backup_data', { jsonContent });
}

// Reads `file` as `file.text()` would, one piece at a time, and hands each piece to `take`.
export async function readInPieces(
  file: Blob,
  pieceBytes: number,
  take: (piece: string, index: number) => Promise<unknown>,
): Promise<void> {
  const decoder = new TextDecoder('utf-8');
  for (let offset = 0, index = 0; offset < file.size; index += 1) {
    const bytes = new Uint8Array(await file.slice(offset, offset + pieceBytes).arrayBuffer());
    offset += bytes.length;
    await take(decoder.decode(bytes, { stream: offset < file.size }), index);
  }
}

export function importBackupFile(file: File): Promise<ImportResult> {
  return invokeOnChosenFile<ImportResult>('import_chosen_backup', file, sendBackupFile);
}

async function sendBackupFile(file: Blob): Promise<ImportResult> {
  if (file.size <= importPieceBytes) return importBackupData(await file.text());
  const importId = `${Date.now()}-${Math.random().toString(36).slice(2)}`;
  await readInPieces(file, importPieceBytes, (piece, index) =>
    invoke<null>('import_backup_piece', { importId, index, totalBytes: file.size, piece }),
  );
  return invoke<ImportResult>('import_backup_pieces', { importId });
}
