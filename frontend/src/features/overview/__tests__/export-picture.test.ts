import { describe, expect, test } from 'vitest';
import { paddedSize, pictureFileName, renderOptions } from '@/features/overview/export-picture';

describe('picture file name', () => {
  test.each([
    ['Ann   Lee', 'Quorlane_Infographic_Ann_Lee.png'],
    ['  Ann \t Lee  ', 'Quorlane_Infographic_Ann_Lee.png'],
    ['Nguyễn Minh Anh', 'Quorlane_Infographic_Nguyễn_Minh_Anh.png'],
    ['', 'Quorlane_Infographic_Overview.png'],
    [undefined, 'Quorlane_Infographic_Overview.png'],
    ['   ', 'Quorlane_Infographic_.png'],
  ])('%j', (name, file) => {
    expect(pictureFileName(name)).toBe(file);
  });
});

describe('picture size', () => {
  test.each([
    ['scroll size', { scrollWidth: 1000, offsetWidth: 900, scrollHeight: 1500, offsetHeight: 1400 }, 1048, 1548],
    [
      'offset size when nothing scrolls',
      { scrollWidth: 0, offsetWidth: 900, scrollHeight: 0, offsetHeight: 1400 },
      948,
      1448,
    ],
    ['fallback width', { scrollWidth: 0, offsetWidth: 0, scrollHeight: 0, offsetHeight: 0 }, 944, 48],
  ])('%s', (_name, area, width, height) => {
    expect(paddedSize(area)).toEqual({ width, height });
  });

  test('renders at ratio 2 on a canvas twice the padded size, padded on the theme background', () => {
    const options = renderOptions({ width: 1048, height: 1548 }, '#0b0f19');
    expect(options).toMatchObject({
      pixelRatio: 2,
      cacheBust: true,
      width: 1048,
      height: 1548,
      canvasWidth: 2096,
      canvasHeight: 3096,
      style: {
        width: '1048px',
        height: '1548px',
        boxSizing: 'border-box',
        padding: '24px',
        borderRadius: '16px',
        background: '#0b0f19',
        margin: '0',
      },
    });
  });
});
