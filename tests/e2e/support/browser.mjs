// Debian's chromium through playwright-core (taken from the page's node_modules), headless.
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { scaled } from './timing.mjs';

const require = createRequire(join(process.env.QUORLANE_FRONTEND, 'package.json'));
const { chromium } = require('playwright-core');

// `env` replaces the browser's environment, e.g. to give it a font set of its own (fonts.mjs).
// Every context it opens (browser.newPage's too) waits for elements, events and navigations for
// playwright's usual half minute times the machine's factor.
export async function launchBrowser({ env } = {}) {
  const browser = await chromium.launch({
    env,
    timeout: scaled(30_000),
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
  const newContext = browser.newContext.bind(browser);
  browser.newContext = async (options) => {
    const context = await newContext(options);
    context.setDefaultTimeout(scaled(30_000));
    context.setDefaultNavigationTimeout(scaled(30_000));
    return context;
  };
  return browser;
}

// Waits until `read()` satisfies `ok`, checking again on each turn, for `limitMs` times the
// machine's factor; fails with the last value.
export async function until(read, ok, what = 'condition', limitMs = 5_000) {
  const deadline = Date.now() + scaled(limitMs);
  let last;
  for (;;) {
    last = await read();
    if (ok(last)) return last;
    if (Date.now() > deadline) break;
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
  throw new Error(`${what} never held; last value: ${JSON.stringify(last)}`);
}
