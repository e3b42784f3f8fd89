// The avatar picture: the chosen file decoded straight from the file, fitted into 256 by 256
// keeping its proportions (never enlarged) and re-encoded as a JPEG data address.
const bound = 256;
const quality = 0.85;

export interface Size {
  width: number;
  height: number;
}

// A very thin picture keeps at least one pixel across, so the drawing surface is never empty.
export function fitAvatar({ width: w, height: h }: Size): Size {
  const scaled = (side: number, long: number) => Math.max(1, Math.round((side * bound) / long));
  if (w > h && w > bound) return { width: bound, height: scaled(h, w) };
  if (w <= h && h > bound) return { width: scaled(w, h), height: bound };
  return { width: w, height: h };
}

export type AvatarResult = { ok: string } | { err: 'not-an-image' | 'no-canvas' };

// Decodes `file` as an image and answers the fitted JPEG, or why it could not.
export async function encodeAvatar(file: Blob): Promise<AvatarResult> {
  let bitmap: ImageBitmap;
  try {
    bitmap = await createImageBitmap(file);
  } catch {
    return { err: 'not-an-image' };
  }
  try {
    const { width, height } = fitAvatar(bitmap);
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d');
    if (!context) return { err: 'no-canvas' };
    context.drawImage(bitmap, 0, 0, width, height);
    return { ok: canvas.toDataURL('image/jpeg', quality) };
  } finally {
    bitmap.close();
  }
}
