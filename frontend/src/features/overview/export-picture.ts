// The dossier area as a PNG: measured, padded by 24 px on each side, drawn at pixel ratio 2 on a
// canvas twice the padded size (so the picture is four times the padded size), on the theme's
// background, with the page's own line breaks, and saved under a name made from the profile name.
import { toSvg } from 'html-to-image';
import { carryLineBreaks } from '@/features/overview/picture-lines';
import { saveToFile } from '@/lib/ipc';

const padding = 24;
const fallbackWidth = 896;

export interface PictureSize {
  width: number;
  height: number;
}

interface Measurable {
  scrollWidth: number;
  offsetWidth: number;
  scrollHeight: number;
  offsetHeight: number;
}

// The padded size W by H of the area.
export function paddedSize(area: Measurable): PictureSize {
  const width = area.scrollWidth || area.offsetWidth || fallbackWidth;
  const height = area.scrollHeight || area.offsetHeight;
  return { width: width + 2 * padding, height: height + 2 * padding };
}

export function renderOptions({ width, height }: PictureSize, background: string) {
  return {
    pixelRatio: 2,
    cacheBust: true,
    width,
    height,
    canvasWidth: width * 2,
    canvasHeight: height * 2,
    style: {
      width: `${width}px`,
      height: `${height}px`,
      boxSizing: 'border-box',
      padding: `${padding}px`,
      borderRadius: '16px',
      background,
      margin: '0',
    },
  } as const;
}

// "Quorlane_Infographic_Ann_Lee.png"; "Overview" stands in for an empty name, while a name of
// blanks alone leaves nothing between the prefix and the extension.
export function pictureFileName(profileName: string | undefined): string {
  const name = profileName ? profileName.trim().replace(/\s+/g, '_') : 'Overview';
  return `Quorlane_Infographic_${name}.png`;
}

// Draws the area's pictures (the program's icon, the avatar) again where the renderer put them, at
// `scale` canvas pixels per area pixel: WebKit draws the rendered area before the pictures inside
// it are decoded, so its drawing lacks them; in other engines this paints the same pixels again.
// The rendered copy's padding stands where the area's own padding was.
export function drawPictures(canvas: HTMLCanvasElement, area: HTMLElement, scale: number): void {
  const context = canvas.getContext('2d');
  if (!context) return;
  const box = area.getBoundingClientRect();
  const style = getComputedStyle(area);
  const left = padding - (parseFloat(style.paddingLeft) || 0);
  const top = padding - (parseFloat(style.paddingTop) || 0);
  for (const picture of area.querySelectorAll('img')) {
    if (!picture.complete || picture.naturalWidth === 0) continue;
    const at = picture.getBoundingClientRect();
    const x = (at.left - box.left + left) * scale;
    const y = (at.top - box.top + top) * scale;
    const radius = (parseFloat(getComputedStyle(picture).borderTopLeftRadius) || 0) * scale;
    context.save();
    context.beginPath();
    context.roundRect(x, y, at.width * scale, at.height * scale, radius);
    context.clip();
    context.drawImage(picture, x, y, at.width * scale, at.height * scale);
    context.restore();
  }
}

// The page's own font faces, for the rendered copy: they lend the colour emoji faces to emoji code
// points only. Without them the copy reaches the whole emoji fonts through the font list, which
// draw its spaces and digits wide, so words spread and lines break where the page's do not.
function pageFontFaces(): string {
  return [...document.styleSheets]
    .flatMap((sheet) => [...sheet.cssRules])
    .filter((rule) => rule instanceof CSSFontFaceRule)
    .map((rule) => rule.cssText)
    .join('\n');
}

const svgPrefix = 'data:image/svg+xml;charset=utf-8,';

// The renderer's copy of `area` (an SVG picture's address), with the page's line breaks.
async function copyOf(area: HTMLElement, options: ReturnType<typeof renderOptions>): Promise<string> {
  const svg = await toSvg(area, { ...options, fontEmbedCSS: pageFontFaces() });
  const picture = new DOMParser().parseFromString(decodeURIComponent(svg.slice(svgPrefix.length)), 'image/svg+xml');
  const copy = picture.querySelector('foreignObject')?.firstElementChild;
  if (copy instanceof HTMLElement) carryLineBreaks(area, copy);
  return svgPrefix + encodeURIComponent(new XMLSerializer().serializeToString(picture));
}

// The copy drawn on a canvas of the options' size.
async function drawCopy(svg: string, options: ReturnType<typeof renderOptions>): Promise<HTMLCanvasElement> {
  const image = new Image();
  image.src = svg;
  await image.decode();
  const canvas = document.createElement('canvas');
  canvas.width = options.canvasWidth * options.pixelRatio;
  canvas.height = options.canvasHeight * options.pixelRatio;
  canvas.getContext('2d')?.drawImage(image, 0, 0, canvas.width, canvas.height);
  return canvas;
}

export async function exportPicture(area: HTMLElement, profileName: string | undefined): Promise<void> {
  const background = getComputedStyle(document.documentElement).getPropertyValue('--theme-bg').trim();
  const size = paddedSize(area);
  const options = renderOptions(size, background);
  // Marked while it is copied, so that the copy takes no shadows (see the stylesheet).
  area.dataset.picture = '';
  let svg: string;
  try {
    svg = await copyOf(area, options);
  } finally {
    delete area.dataset.picture;
  }
  const canvas = await drawCopy(svg, options);
  drawPictures(canvas, area, canvas.width / size.width);
  const picture = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  if (picture === null) throw new Error('the picture could not be drawn');
  await saveToFile(picture, pictureFileName(profileName));
}
