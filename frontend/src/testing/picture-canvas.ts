// What jsdom cannot do for the overview's picture: decode the renderer's SVG copy and draw it on a
// canvas. A test mocks the renderer ('html-to-image') with `toSvg` answering `renderedCopy`, and
// calls `stubPictureCanvas`: the copy then decodes at once, and each canvas records what is drawn
// on it and gives a PNG of three bytes.
import { vi } from 'vitest';

// The renderer's copy of an area that measures nothing, as the SVG picture's address.
export const renderedCopy = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(
  '<svg xmlns="http://www.w3.org/2000/svg" width="944" height="48"><foreignObject width="100%" height="100%"/></svg>',
)}`;

// A picture drawn on a canvas, at its place and size in canvas pixels.
export interface Drawn {
  picture: CanvasImageSource;
  x: number;
  y: number;
  width: number;
  height: number;
}

export function stubPictureCanvas(drawn: Drawn[] = []): Drawn[] {
  Object.defineProperty(HTMLImageElement.prototype, 'decode', {
    configurable: true,
    value: () => Promise.resolve(),
  });
  const context = {
    save() {},
    restore() {},
    beginPath() {},
    clip() {},
    roundRect() {},
    drawImage: (picture: CanvasImageSource, x: number, y: number, width: number, height: number) =>
      drawn.push({ picture, x, y, width, height }),
  };
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(context as unknown as CanvasRenderingContext2D);
  vi.spyOn(HTMLCanvasElement.prototype, 'toBlob').mockImplementation((done: BlobCallback) =>
    done(new Blob(['png'], { type: 'image/png' })),
  );
  return drawn;
}
