// Debian's chromium through playwright-core (taken from the page's node_modules), headless.
import { createRequire } from 'node:module';
import { join } from 'node:path';

const require = createRequire(join(process.env.QUORLANE_FRONTEND, 'package.json'));
const { chromium } = require('playwright-core');

// `env` replaces the browser's environment, e.g. to give it a font set of its own (fonts.mjs).
export function launchBrowser({ env } = {}) {
  return chromium.launch({
    env,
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
}

// Waits until `read()` satisfies `ok`, checking again on each turn; fails with the last value.
export async function until(read, ok, what = 'condition') {
  let last;
  for (let attempt = 0; attempt < 200; attempt++) {
    last = await read();
    if (ok(last)) return last;
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
  throw new Error(`${what} never held; last value: ${JSON.stringify(last)}`);
}
