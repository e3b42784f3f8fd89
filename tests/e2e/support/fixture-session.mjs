// A browser and a server of the built page for one file of fixture tests: both start before its
// first test and stop after its last. Needs QUORLANE_FRONTEND and QUORLANE_PAGE_DIST.
import { after, before } from 'node:test';
import { launchBrowser } from './browser.mjs';
import { openFixturePage } from './fixture-transport.mjs';
import { frames } from './fixtures.mjs';
import { serveFolder } from './static-server.mjs';

// Returns `open(replies, options)`: the page on canned values (see `frames`) at `nowMs`,
// 1280 x 900 unless `viewport` says otherwise.
export function fixturePages() {
  let browser;
  let server;
  before(async () => {
    server = await serveFolder(process.env.QUORLANE_PAGE_DIST);
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    server?.close();
  });
  return (replies, { nowMs, viewport = { width: 1280, height: 900 }, ...options }) =>
    openFixturePage(browser, server.url, {
      replies: frames(replies),
      time: nowMs,
      width: viewport.width,
      height: viewport.height,
      ...options,
    });
}
