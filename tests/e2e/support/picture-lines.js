// The overview picture's lines of text against the page's, measured inside the page. A classic
// script, run in the page as it is: by the browser tests in chromium, by the window tests in
// WebKit. It defines `pictureLines`:
// - `watch()` keeps the address of every SVG picture the page loads from then on;
// - once the page has made its picture, `compare(area)` lays the picture's copy of `area` out in
//   the page itself and returns where its text differs from the area's, line by line: each run
//   of a text on one line, with its words, its place in the area and its width (to a pixel). An
//   empty list means that every text breaks where the page breaks it and stands where it does.
window.pictureLines = (() => {
  const graphemes = new Intl.Segmenter(undefined, { granularity: 'grapheme' });
  const pictures = [];

  function watch() {
    const source = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, 'src');
    Object.defineProperty(HTMLImageElement.prototype, 'src', {
      configurable: true,
      get: source.get,
      set(value) {
        if (String(value).startsWith('data:image/svg+xml')) pictures.push(String(value));
        source.set.call(this, value);
      },
    });
  }

  // The runs of text under `root` in document order, placed from the root's content box. A run is
  // what one element holds of a line (the texts it holds together, its own elements apart), its
  // blanks each written as one.
  function runs(root) {
    const style = getComputedStyle(root);
    const box = root.getBoundingClientRect();
    const left = box.left + parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft);
    const top = box.top + parseFloat(style.borderTopWidth) + parseFloat(style.paddingTop);
    const range = document.createRange();
    const found = [];
    let run = null;
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const parent = node.parentElement;
      if (parent.closest('style')) continue;
      for (const { segment, index } of graphemes.segment(node.data)) {
        if (!segment.trim()) {
          if (run) run.blank = true;
          continue;
        }
        range.setStart(node, index);
        range.setEnd(node, index + segment.length);
        const at = [...range.getClientRects()].find((r) => r.width > 0 || r.height > 0);
        if (!at) continue;
        if (run && run.parent === parent && (at.top + at.bottom) / 2 <= run.bottom) {
          run.text += (run.blank ? ' ' : '') + segment;
          Object.assign(run, { blank: false, right: Math.max(run.right, at.right), bottom: at.bottom });
          continue;
        }
        run = { parent, text: segment, blank: false, left: at.left, top: at.top, right: at.right, bottom: at.bottom };
        found.push(run);
      }
    }
    const round = (n) => Math.round(n * 10) / 10;
    return found.map((r) => ({ text: r.text, x: round(r.left - left), y: round(r.top - top), width: round(r.right - r.left) }));
  }

  // The picture's copy, in a shadow tree out of the page's style sheets, in a box that takes no
  // room and shows nothing, so that the page around it stays as it is. Its styles are set again
  // through the style object, which a strict content policy allows where it refuses style
  // attributes that come with markup.
  function laidOut(picture) {
    const markup = decodeURIComponent(picture.slice(picture.indexOf(',') + 1));
    const svg = document.importNode(new DOMParser().parseFromString(markup, 'image/svg+xml').documentElement, true);
    for (const element of [svg, ...svg.querySelectorAll('*')]) {
      const text = element.getAttribute('style');
      if (text !== null) element.style.cssText = text;
    }
    const host = document.createElement('div');
    Object.assign(host.style, { position: 'fixed', left: '0', top: '0', width: '0', height: '0', overflow: 'hidden' });
    host.attachShadow({ mode: 'open' }).appendChild(svg);
    document.body.appendChild(host);
    return { copy: svg.querySelector('foreignObject').firstElementChild, remove: () => host.remove() };
  }

  function compare(area) {
    const picture = pictures.findLast((p) => p.includes('foreignObject'));
    if (!picture) return [{ picture: 'none was made' }];
    const page = runs(area);
    const { copy, remove } = laidOut(picture);
    try {
      const drawn = runs(copy);
      const found = [];
      for (let i = 0; i < Math.max(page.length, drawn.length); i++) {
        const [a, b] = [page[i], drawn[i]];
        const apart = a && b && Math.max(Math.abs(a.x - b.x), Math.abs(a.y - b.y), Math.abs(a.width - b.width));
        if (!a || !b || a.text !== b.text || apart > 1) found.push({ page: a ?? null, picture: b ?? null });
      }
      return found;
    } finally {
      remove();
    }
  }

  return { watch, compare };
})();
