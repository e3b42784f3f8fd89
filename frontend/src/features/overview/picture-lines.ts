// The page's line breaks, carried into the rendered copy of an element. The renderer copies every
// element's computed style, its width and height in pixels included, but lets the copy lay out
// its text again, at a font size a tenth of a pixel smaller; with hinted faces such as DejaVu a
// text then measures a hair wider or narrower than on the page, and a box fitted to its text
// breaks it onto a second line drawn over the next box, or keeps on one line what the page broke.
// So the copy takes the page's font sizes back, breaks its lines by itself nowhere, and breaks
// them exactly where the page's lines start.

const xhtml = 'http://www.w3.org/1999/xhtml';
const graphemes = new Intl.Segmenter(undefined, { granularity: 'grapheme' });

// The last box laid on the line being followed; none at the start of a block.
interface Line {
  last: DOMRect | null;
}

// A box whose middle lies below the line's last box starts the next line.
function opensLine(box: DOMRect, line: Line): boolean {
  return line.last !== null && (box.top + box.bottom) / 2 > line.last.bottom;
}

function lineBreak(before: Node): void {
  before.parentNode?.insertBefore(before.ownerDocument!.createElementNS(xhtml, 'br'), before);
}

// Splits `copy`, the copy of the adjacent `texts` of the page, before each grapheme that starts a
// line on the page, with a line break in between. White space is passed over: where a line ends on
// it, the page hangs or drops it.
function carryTexts(texts: Text[], copy: Text, line: Line, range: Range): void {
  const starts: number[] = [];
  let offset = 0;
  for (const text of texts) {
    for (const { segment, index } of graphemes.segment(text.data)) {
      if (!segment.trim()) continue;
      range.setStart(text, index);
      range.setEnd(text, index + segment.length);
      const box = [...range.getClientRects()].find((r) => r.width > 0 || r.height > 0);
      if (!box) continue;
      if (opensLine(box, line)) starts.push(offset + index);
      line.last = box;
    }
    offset += text.data.length;
  }
  for (const at of starts.reverse()) lineBreak(copy.splitText(at));
}

// The children of `node` as its copy holds them: the copy reaches us written out and read back,
// which joins adjacent texts into one and drops empty ones.
function childrenAsCopied(node: Node): (Node | Text[])[] {
  const found: (Node | Text[])[] = [];
  let texts: Text[] = [];
  const endTexts = () => {
    if (texts.some((text) => text.data !== '')) found.push(texts);
    texts = [];
  };
  for (const child of node.childNodes) {
    if (child instanceof Text) {
      texts.push(child);
    } else {
      endTexts();
      found.push(child);
    }
  }
  endTexts();
  return found;
}

// Walks `page` and its copy side by side; the renderer adds only style elements to the copy.
function carry(page: Node, copy: Node, line: Line, range: Range): void {
  const twins = [...copy.childNodes].filter((node) => node.nodeName.toLowerCase() !== 'style');
  childrenAsCopied(page).forEach((child, i) => {
    const twin = twins[i];
    if (!twin) return;
    if (Array.isArray(child)) {
      carryTexts(child, twin as Text, line, range);
      return;
    }
    if (!(child instanceof Element)) return;
    const style = getComputedStyle(child);
    if (style.display === 'none') return;
    const html = child instanceof HTMLElement;
    if (html) {
      const fixed = (twin as HTMLElement).style;
      fixed.setProperty('font-size', style.fontSize);
      fixed.setProperty('text-wrap-mode', 'nowrap');
    }
    // An inline element's text runs on its parent's lines; a picture or an inline block is one
    // box on them; any other box starts lines of its own.
    if (html && !(child instanceof HTMLImageElement) && (style.display === 'inline' || style.display === 'contents')) {
      carry(child, twin, line, range);
      return;
    }
    if (style.display.startsWith('inline')) {
      const box = child.getBoundingClientRect();
      if (opensLine(box, line)) lineBreak(twin);
      line.last = box;
    } else {
      line.last = null;
    }
    if (html) carry(child, twin, { last: null }, range);
  });
}

// Gives `copy`, the renderer's copy of `page` (which must still show as it was copied), the
// page's font sizes and line breaks.
export function carryLineBreaks(page: HTMLElement, copy: HTMLElement): void {
  const style = getComputedStyle(page);
  copy.style.setProperty('font-size', style.fontSize);
  copy.style.setProperty('text-wrap-mode', 'nowrap');
  carry(page, copy, { last: null }, document.createRange());
}
