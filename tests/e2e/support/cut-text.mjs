// Measures, inside the page, text that the user cannot read in full. Both functions run in the
// browser (pass them to page.evaluate) and return a list of findings, empty when all is well.

// Text whose glyphs reach past a box that clips them: each line's ink (the glyphs' own ascent and
// descent, marks included, as the canvas measures them in the element's font) against every
// ancestor that clips its overflow. Lines scrolled out of a box are not counted.
export function clippedGlyphs() {
  const canvas = document.createElement('canvas').getContext('2d');
  const clips = (style) =>
    style.overflowX !== 'visible' || style.overflowY !== 'visible' || /paint|strict|content/.test(style.contain);
  // A box that scrolls, or the window, may hold a line only partly in view: such a line is not judged.
  const clipBoxes = (element) => {
    const boxes = [{ at: document.documentElement, top: 0, bottom: innerHeight, scrolls: true }];
    for (let at = element; at && at !== document.documentElement; at = at.parentElement) {
      const style = getComputedStyle(at);
      if (!clips(style)) continue;
      const rect = at.getBoundingClientRect();
      const scrolls = /auto|scroll/.test(style.overflowY) || at.scrollHeight > at.clientHeight + 1;
      boxes.push({ at, top: rect.top + at.clientTop, bottom: rect.top + at.clientTop + at.clientHeight, scrolls });
    }
    return boxes;
  };
  const found = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const element = node.parentElement;
    if (!node.data.trim() || !element || element.closest('svg, script, style, thead.sr-only')) continue;
    const style = getComputedStyle(element);
    if (style.visibility !== 'visible' || style.clipPath !== 'none') continue;
    const range = document.createRange();
    range.selectNodeContents(node);
    const lines = [...range.getClientRects()].filter((r) => r.width > 0 && r.height > 0);
    if (!lines.length) continue;
    const shown = style.textTransform === 'uppercase' ? node.data.toLocaleUpperCase() : node.data;
    canvas.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const ink = canvas.measureText(shown);
    for (const line of lines) {
      const baseline = line.top + ink.fontBoundingBoxAscent;
      const top = baseline - ink.actualBoundingBoxAscent;
      const bottom = baseline + ink.actualBoundingBoxDescent;
      const boxes = clipBoxes(element);
      if (boxes.some((box) => box.scrolls && (line.top < box.top || line.bottom > box.bottom))) continue;
      for (const box of boxes) {
        if (top < box.top - 0.5 || bottom > box.bottom + 0.5) {
          found.push({ text: node.data.trim(), over: Math.round(Math.max(box.top - top, bottom - box.bottom) * 10) / 10, box: box.at.className });
          break;
        }
      }
    }
  }
  return found;
}

// Text cut short on its line: an element whose content is wider than its box. Allowed only for the
// free texts listed by test id (names, window titles, paths), which then carry their full text as
// tooltip and take keyboard focus, so that it can be read without a pointer.
export function cutValues(freeTexts) {
  const found = [];
  for (const element of document.querySelectorAll('body *')) {
    const style = getComputedStyle(element);
    if (style.overflowX === 'visible' || !element.textContent.trim() || style.clipPath !== 'none') continue;
    if (style.overflowX === 'auto' || style.overflowX === 'scroll') continue;
    if (element.getClientRects().length === 0 || element.scrollWidth <= element.clientWidth + 1) continue;
    const text = element.textContent.trim();
    const free = freeTexts.includes(element.dataset.testid) && element.title === text && element.tabIndex >= 0;
    if (!free) found.push({ text, testId: element.dataset.testid, box: element.className });
  }
  return found;
}

// Words broken inside themselves: a run of letters, marks and digits whose glyphs stand on more
// than one line ("Communicati|on"). Lines break only between words; a word too wide for its box is
// cut instead (see cutValues).
export function brokenWords() {
  const found = [];
  const range = document.createRange();
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const element = node.parentElement;
    if (!element || element.closest('svg, script, style, select')) continue;
    const style = getComputedStyle(element);
    if (style.visibility !== 'visible' || style.clipPath !== 'none') continue;
    for (const word of node.data.matchAll(/[\p{L}\p{M}\p{N}]+/gu)) {
      range.setStart(node, word.index);
      range.setEnd(node, word.index + word[0].length);
      // A box whose middle lies outside the first box's height stands on another line.
      const [first, ...rest] = [...range.getClientRects()].filter((r) => r.width > 0 && r.height > 0);
      if (rest.some((r) => (r.top + r.bottom) / 2 < first.top || (r.top + r.bottom) / 2 > first.bottom)) {
        found.push({ word: word[0], text: node.data.trim(), testId: element.closest('[data-testid]')?.dataset.testid });
      }
    }
  }
  return found;
}
