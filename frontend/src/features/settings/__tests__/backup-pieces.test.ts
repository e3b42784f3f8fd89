// A backup read in pieces is the text `file.text()` gives, whatever piece size cuts through its
// characters; the program receives the pieces in order.
import { describe, expect, it } from 'vitest';
import { readInPieces } from '@/features/settings/api/backup-file';

async function joined(file: Blob, pieceBytes: number): Promise<{ text: string; indexes: number[] }> {
  const pieces: string[] = [];
  const indexes: number[] = [];
  await readInPieces(file, pieceBytes, async (piece, index) => {
    pieces.push(piece);
    indexes.push(index);
  });
  return { text: pieces.join(''), indexes };
}

describe('readInPieces', () => {
  const cases: { label: string; bytes: Uint8Array<ArrayBuffer> }[] = [
    { label: 'multi-byte characters', bytes: new TextEncoder().encode('{"t":"aé€😀 Đà Nẵng"}') },
    { label: 'an ill-formed byte', bytes: new Uint8Array([0x5b, 0xff, 0xe2, 0x82, 0x5d]) },
    { label: 'a cut character at the end', bytes: new Uint8Array([0x61, 0xf0, 0x9f, 0x98]) },
  ];
  for (const { label, bytes } of cases) {
    it(`gives the whole text for ${label} at every piece size`, async () => {
      const file = new Blob([bytes]);
      const whole = await file.text();
      for (let size = 1; size <= bytes.length + 1; size += 1) {
        const { text, indexes } = await joined(file, size);
        expect(text, `piece size ${size}`).toBe(whole);
        expect(indexes).toEqual([...Array(Math.ceil(bytes.length / size)).keys()]);
      }
    });
  }

  it('sends nothing for an empty file', async () => {
    expect((await joined(new Blob([]), 4)).indexes).toEqual([]);
  });
});
