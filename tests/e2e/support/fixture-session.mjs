// A browser and a server of the built page for one file of fixture tests: both start before its
// first test and stop after its last. Needs QUORLANE_FRONTEND and QUORLANE_PAGE_DIST.
import { after, before } from 'node:test';
import { launchBrowser } from './browser.mjs';
import { fontEnvironment } from './fonts.mjs';
import { openFixturePage } from './fixture-transport.mjs';
import { frames } from './fixtures.mjs';
import { serveFolder } from './static-server.mjs';

// Returns `open(options)`, the fixture page (see `openFixturePage`), and `url()`, the server's.
// `fonts` names a font set of fonts.mjs; without it the browser draws with the machine's fonts.
export function fixtureBrowser({ fonts } = {}) {
  let browser;
  let server;
  before(async () => {
    server = await serveFolder(process.env.QUORLANE_PAGE_DIST);
    browser = await launchBrowser({ env: fonts && fontEnvironment(fonts) });
  });
  after(async () => {
    await browser?.close();
    server?.close();
  });
  return { open: (options) => openFixturePage(browser, server.url, options), url: () => server.url };
}

// Returns `open(replies, options)`: the page on canned values (see `frames`) at `nowMs`,
// 1280 x 900 unless `viewport` says otherwise.
export function fixturePages() {
  const { open } = fixtureBrowser();
  return (replies, { nowMs, viewport = { width: 1280, height: 900 }, ...options }) =>
    open({
      replies: frames(replies),
      time: nowMs,
      width: viewport.width,
      height: viewport.height,
      ...options,
    });
}
