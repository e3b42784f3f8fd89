// The built page in chromium with the program replaced by canned replies: every request to the
// page's made-up origin is answered in the test itself (files from the page build, commands from
// `replies`), so no server and no network are involved.
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { extname, join, normalize } from 'node:path';

const require = createRequire(join(process.env.QUORLANE_FRONTEND, 'package.json'));
const { chromium } = require('playwright-core');

export const ORIGIN = 'http://quorlane.test';

const types = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.svg': 'image/svg+xml',
};

export function launchBrowser() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

// Opens the page. `replies` maps a command to its result, to `{ err }`, or to a function of the
// arguments that returns (or resolves to) either. Unknown commands fail as the program would.
// Returns the page, its context and the list of calls made.
export async function openFixturePage(browser, { replies, nowMs, timezoneId = 'Europe/Berlin', locale = 'en-US', viewport = { width: 1280, height: 900 }, language = 'en', theme = 'light' }) {
  const dist = process.env.QUORLANE_PAGE_DIST;
  const context = await browser.newContext({ timezoneId, locale, viewport });
  await context.addInitScript(
    ([lang, look]) => {
      localStorage.setItem('quorlane_language', lang);
      localStorage.setItem('quorlane_theme', look);
    },
    [language, theme],
  );
  const page = await context.newPage();
  const calls = [];
  // Timers stand still from the start; tests move them with page.clock.runFor.
  await page.clock.install({ time: nowMs - 1000 });
  await page.clock.pauseAt(nowMs);
  await page.route(`${ORIGIN}/**`, async (route) => {
    const url = new URL(route.request().url());
    if (url.pathname.startsWith('/ipc/')) {
      const command = decodeURIComponent(url.pathname.slice(5));
      const args = JSON.parse(route.request().postData() || '{}');
      calls.push({ command, args });
      let frame;
      try {
        const reply = replies[command];
        const value = typeof reply === 'function' ? await reply(args) : reply;
        if (value === undefined) frame = { err: `Command ${command} not found` };
        else if (value && typeof value === 'object' && 'err' in value) frame = value;
        else frame = { ok: value };
      } catch (error) {
        frame = { err: String(error) };
      }
      await route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(frame) });
      return;
    }
    if (url.pathname === '/events') {
      await route.fulfill({ status: 204, body: '' });
      return;
    }
    const path = url.pathname === '/' ? '/index.html' : normalize(url.pathname);
    try {
      const body = await readFile(join(dist, path));
      await route.fulfill({ status: 200, contentType: types[extname(path)] ?? 'application/octet-stream', body });
    } catch {
      await route.fulfill({ status: 404, body: '' });
    }
  });
  await page.goto(`${ORIGIN}/`);
  return { page, context, calls };
}

// A promise with its resolver outside, for replies a test holds back.
export function deferred() {
  let resolve;
  const promise = new Promise((r) => (resolve = r));
  return { promise, resolve };
}
