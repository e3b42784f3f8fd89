// How long the page takes to show a heavy day and a month, and to follow the pointer over the day's
// drawings, beside the program's own time for the same commands. Not a test: it prints figures.
// Run it against a harness built without sanitizers:
//   QUORLANE_HARNESS=build-bench/tests/harness/quorlane-harness QUORLANE_FRONTEND=frontend \
//     node bench/page_views_bench.mjs
// A day of 3,000 intervals (QUORLANE_BENCH_DAY_ROWS to change it, 10000 for a busy day) and a month
// around it are recorded through tracker events. In chromium
// each step is split in two from the transport's own timestamps: the command time (request sent
// to reply received, resource timing of every /ipc/ call the step made) and the page time (the rest
// of the way from the click to the painted frame, plus the page's work before the first request).
// Hovering is measured per pointer move, from the event to the end of the frame that shows it, with
// chromium's frame limit off so that a frame waits for work and not for a display.
// Every step also leaves a chromium CPU profile (QUORLANE_BENCH_OUT, default /tmp/quorlane-bench),
// which DevTools opens, and prints its functions with the most own time. For readable names give
// an unminified page: `npx vite build --minify false --outDir /tmp/page-plain` and
// QUORLANE_BENCH_PAGE_DIST=/tmp/page-plain; a small server then gives its files and passes the
// commands on to the harness.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer, request } from 'node:http';
import { extname, join, normalize, resolve } from 'node:path';
import { createRequire } from 'node:module';
import { startHarness } from '../tests/e2e/support/harness.mjs';

const require = createRequire(resolve(process.env.QUORLANE_FRONTEND, 'package.json'));
const { chromium } = require('playwright-core');

const ZONE = 'Europe/Berlin';
const DAY_START = Date.UTC(2025, 5, 3, 22, 0); // Wednesday 4 June 2025, 00:00 in Berlin
const DAY_END = DAY_START + 86_400_000 - 1;
const RUNS = 5;
const DAY_ROWS = Number(process.env.QUORLANE_BENCH_DAY_ROWS ?? 3000);
// Switches 20 s apart, closer on a day that would not hold them.
const DAY_STEP_MS = Math.min(20, Math.floor(82_800 / DAY_ROWS)) * 1000;
// As the page asks for a day: every row.
const EVERY_ROW = 0xffff_ffff;
const OUT = process.env.QUORLANE_BENCH_OUT ?? '/tmp/quorlane-bench';
const PLAIN_DIST = process.env.QUORLANE_BENCH_PAGE_DIST;

const apps = [
  ['code', 'main.cpp - quorlane - Visual Studio Code'],
  ['firefox', 'Issues · GitHub — Mozilla Firefox'],
  ['firefox', 'ChatGPT — Mozilla Firefox'],
  ['slack', 'general | Team - Slack'],
  ['spotify', 'Spotify Premium'],
  ['winword', 'Plan.docx - Word'],
];

async function record(ipc, startMs, count, stepMs) {
  for (let i = 0; i < count; i++) {
    const [process_name, window_title] = apps[i % apps.length];
    const timestamp_ms = startMs + i * stepMs;
    await ipc('harness_set_now', { nowMs: timestamp_ms });
    await ipc('harness_event', { type: 'Sample', process_name, window_title, window_state: 'normal', timestamp_ms, monitor_count: 1 });
  }
  const end = startMs + count * stepMs;
  await ipc('harness_event', { type: 'Away', reason: 'screen_locked', timestamp_ms: end });
}

const sorted = (values) => [...values].sort((a, b) => a - b);
const quantile = (values, q) => sorted(values)[Math.min(values.length - 1, Math.floor(values.length * q))];
const median = (values) => quantile(values, 0.5);
const ms = (value) => `${value.toFixed(1).padStart(8)} ms`;

async function commandsAlone(fn) {
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    const start = performance.now();
    await fn();
    times.push(performance.now() - start);
  }
  return median(times);
}

// Installed before the page's own script: keeps every /ipc/ resource timing (an observer, so a
// full timing buffer loses nothing), the long tasks, and offers the two measuring helpers.
function instrument() {
  const ipc = [];
  const longTasks = [];
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) {
      if (e.name.includes('/ipc/')) ipc.push({ command: decodeURIComponent(e.name.split('/ipc/')[1]), sent: e.startTime, received: e.responseEnd });
    }
  }).observe({ type: 'resource', buffered: true });
  new PerformanceObserver((list) => longTasks.push(...list.getEntries().map((e) => ({ start: e.startTime, duration: e.duration })))).observe({
    type: 'longtask',
    buffered: true,
  });
  // The browser's own clock and frames: a page clock installed by the test fakes `performance.now`
  // and turns animation frames into timers, and keeps the originals aside.
  const real = () => window.__pwClock?.builtins ?? { performance, requestAnimationFrame: requestAnimationFrame.bind(window), setTimeout: setTimeout.bind(window) };
  const now = () => real().performance.now();
  // Resolves after the frame that follows the current task has been painted.
  const afterPaint = () =>
    new Promise((resolve) =>
      real().requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve(now());
        channel.port2.postMessage(null);
      }),
    );
  const ready = (until) => {
    const found = document.querySelectorAll(until.wait);
    return until.text === undefined ? found.length >= until.count : found[0]?.textContent === until.text;
  };
  // Runs `act`, waits until the view is ready and painted; splits the time by the commands made.
  window.__measure = (act, until, commands) =>
    new Promise((resolve, reject) => {
      const start = now();
      let settled = false;
      const finish = async () => {
        if (settled) return;
        settled = true;
        observer.disconnect();
        const painted = await afterPaint();
        // Resource entries arrive a little after the reply is read.
        await new Promise((r) => real().setTimeout(r, 50));
        const mine = ipc.filter((c) => c.sent >= start && c.received <= painted && commands.includes(c.command));
        const firstSent = mine.length ? Math.min(...mine.map((c) => c.sent)) : start;
        const lastReceived = mine.length ? Math.max(...mine.map((c) => c.received)) : start;
        const blocked = longTasks.filter((t) => t.start >= start && t.start < painted);
        resolve({
          total: painted - start,
          command: lastReceived - firstSent,
          before: firstSent - start,
          after: painted - lastReceived,
          sent: mine.map((c) => c.command),
          longTasks: blocked.length,
          longest: Math.max(0, ...blocked.map((t) => t.duration)),
        });
      };
      const observer = new MutationObserver(() => ready(until) && finish());
      observer.observe(document.body, { childList: true, subtree: true, characterData: true });
      real().setTimeout(() => settled || reject(new Error(`not ready: ${JSON.stringify(until)}`)), 300_000);
      act();
    });
  // Every pointer move: from its first pointer event (the page clock fakes the events' own time
  // stamps) to the end of the frame that follows its work: the handlers, React's render task
  // queued by them, style, layout and paint.
  window.__frames = [];
  let moveStart = null;
  const startMove = () => {
    if (moveStart !== null) return;
    moveStart = now();
    const channel = new MessageChannel();
    channel.port1.onmessage = () =>
      afterPaint().then((end) => {
        window.__frames.push(end - moveStart);
        moveStart = null;
      });
    channel.port2.postMessage(null);
  };
  window.addEventListener('pointerover', startMove, true);
  window.addEventListener('pointermove', startMove, true);
}

const clickOn = (selector) => `document.querySelector('${selector}').click()`;
const choose = (selector, value) =>
  `{ const s = document.querySelector('${selector}'); s.value = '${value}'; s.dispatchEvent(new Event('change', { bubbles: true })); }`;

async function measure(page, act, until, commands = []) {
  return page.evaluate(([act, until, commands]) => window.__measure(() => (0, eval)(act), until, commands), [act, until, commands]);
}

// A CPU profile around `fn`, saved as `name`.cpuprofile; returns its functions by own time.
async function profiled(cdp, name, fn) {
  await cdp.send('Profiler.start');
  const result = await fn();
  const { profile } = await cdp.send('Profiler.stop');
  writeFileSync(join(OUT, `${name}.cpuprofile`), JSON.stringify(profile));
  const own = new Map();
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const deltas = profile.timeDeltas;
  profile.samples.forEach((id, i) => {
    const { functionName, url, lineNumber } = byId.get(id).callFrame;
    const key = `${functionName || '(anonymous)'} ${url ? `${url.split('/').pop()}:${lineNumber + 1}` : ''}`.trim();
    own.set(key, (own.get(key) ?? 0) + (deltas[i] ?? 0) / 1000);
  });
  const top = [...own].filter(([k]) => k !== '(idle)').sort((a, b) => b[1] - a[1]).slice(0, 8);
  return { result, top };
}

function printTop(top) {
  for (const [fn, t] of top) console.log(`      ${t.toFixed(1).padStart(8)} ms  ${fn}`);
}

function viewRow(name, view, alone) {
  console.log(
    `${name.padEnd(28)} click to paint ${ms(view.total)}  commands ${ms(view.command)}  page ${ms(view.total - view.command)}` +
      `  (long tasks ${view.longTasks}, longest ${view.longest.toFixed(0)} ms)` +
      (alone === undefined ? '' : `  commands alone ${ms(alone)}`) +
      (alone !== undefined && view.sent.length === 0 ? '  (painted before any command answered)' : ''),
  );
}

// The centres of the items, for `ring` points around the donut's ring, for `line` points along
// the item's top edge.
async function hoverPoints(page, selector, ring, line) {
  const boxes = await page.$$eval(selector, (els) =>
    els.map((el) => {
      const r = el.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width };
    }),
  );
  if (line) {
    const box = await page.locator(selector).first().boundingBox();
    return Array.from({ length: 60 }, (_, i) => ({ x: box.x + 20 + ((box.width - 40) * i) / 60, y: box.y + 4, w: 4 }));
  }
  if (!ring) return boxes;
  const { x, y, w } = boxes[0];
  return Array.from({ length: 72 }, (_, i) => ({ x: x + (w / 2) * Math.cos(i / 11.46), y: y + (w / 2) * Math.sin(i / 11.46), w: 4 }));
}

async function hover(page, name, selector, ring = false, line = false) {
  const boxes = await hoverPoints(page, selector, ring, line);
  await page.evaluate(() => (window.__frames = []));
  // Over at most 120 of the items, there and back, two moves on each.
  const step = Math.max(1, Math.ceil(boxes.length / 120));
  const points = boxes.filter((_, i) => i % step === 0);
  for (const p of [...points, ...[...points].reverse()]) {
    await page.mouse.move(p.x, p.y);
    await page.mouse.move(p.x + Math.min(2, p.w / 4), p.y);
  }
  await page.waitForTimeout(300);
  const frames = await page.evaluate(() => window.__frames);
  console.log(
    `hover ${name.padEnd(22)} ${String(frames.length).padStart(4)} moves  p50 ${ms(median(frames))}  p95 ${ms(quantile(frames, 0.95))}  max ${ms(Math.max(...frames))}`,
  );
  return frames;
}

// The unminified page's files, with the commands and events passed on to the harness.
async function plainPage(harnessUrl) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml', '.png': 'image/png' };
  const server = createServer((req, res) => {
    const { pathname } = new URL(req.url, 'http://page');
    if (pathname.startsWith('/ipc/') || pathname === '/events') {
      const upstream = request(`${harnessUrl}${req.url}`, { method: req.method, headers: req.headers }, (reply) => {
        res.writeHead(reply.statusCode, reply.headers);
        reply.pipe(res);
      });
      req.pipe(upstream);
      return;
    }
    const path = pathname === '/' ? '/index.html' : normalize(pathname);
    try {
      const body = readFileSync(join(PLAIN_DIST, path));
      res.writeHead(200, { 'Content-Type': types[extname(path)] ?? 'application/octet-stream' }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return { url: `http://127.0.0.1:${server.address().port}`, close: () => server.close() };
}

async function main() {
  mkdirSync(OUT, { recursive: true });
  const now = DAY_END + 1 + 10 * 3600_000; // the next day, 10:00
  process.env.TZ = ZONE;
  const harness = await startHarness(DAY_START);
  try {
    // The month around the day: 1 June to 3 June and 5 June to 30 June, 60 switches a day.
    for (let d = 1; d <= 30; d++) {
      if (d === 4) continue;
      await record(harness.ipc, Date.UTC(2025, 5, d, 6, 0), 60, 4 * 60_000);
    }
    // The heavy day: its intervals one after the other from 00:00 on.
    await record(harness.ipc, DAY_START, DAY_ROWS, DAY_STEP_MS);
    await harness.ipc('harness_set_now', { nowMs: now });

    const dayArgs = { startMs: DAY_START, endMs: DAY_END, deviceName: null };
    const timeline = await harness.ipc('get_day_timeline', { ...dayArgs, limit: EVERY_ROW });
    const dayAlone = await commandsAlone(() =>
      Promise.all([harness.ipc('get_dashboard_summary', dayArgs), harness.ipc('get_day_timeline', { ...dayArgs, limit: EVERY_ROW })]),
    );
    const days = [];
    for (let d = 1; d <= 30; d++) {
      const start = Date.UTC(2025, 5, d) - 2 * 3600_000;
      days.push({ date_str: `2025-06-${String(d).padStart(2, '0')}`, day_label: String(d), start_ms: start, end_ms: start + 86_400_000 - 1 });
    }
    const monthAlone = await commandsAlone(() => harness.ipc('get_periodic_report', { startMs: days[0].start_ms, endMs: days[29].end_ms, days }));

    const browser = await chromium.launch({
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-frame-rate-limit', '--disable-gpu-vsync'],
    });
    // The program hands replies to the page uncompressed; the harness would compress them with
    // brotli at its slowest setting for a browser that offers it, seconds for a day's timeline.
    const context = await browser.newContext({
      timezoneId: ZONE,
      locale: 'en-US',
      viewport: { width: 1280, height: 900 },
      extraHTTPHeaders: { 'Accept-Encoding': 'identity' },
    });
    const page = await context.newPage();
    const plain = PLAIN_DIST ? await plainPage(harness.baseUrl) : undefined;
    await page.addInitScript(instrument);
    // The page's clock starts at the program's "now" and runs in real time.
    await page.clock.install({ time: now });
    await page.goto(`${plain?.url ?? harness.baseUrl}/`);
    await page.getByTestId('dashboard').waitFor();
    await page.waitForTimeout(500);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 200 });

    console.log(`day of ${timeline.length} intervals; a month of ${29 * 60 + DAY_ROWS} switches; profiles in ${OUT}`);
    const dayCommands = ['get_dashboard_summary', 'get_day_timeline'];
    const slackRows = timeline.filter((i) => i.process_name === 'slack').length;
    const steps = [
      ['dashboard (prev day)', 'dashboard', clickOn('[data-testid="prev-day"]'), { wait: '[data-testid="track-slice"]', count: timeline.length }, dayCommands, dayAlone],
    ];
    const run = async ([name, file, act, until, commands, alone]) => {
      const { result, top } = await profiled(cdp, file, () => measure(page, act, until, commands));
      viewRow(name, result, alone);
      printTop(top);
    };
    for (const step of steps) await run(step);

    // The floor: moves over the day card's edge, where nothing reacts to the pointer.
    for (const [name, selector, ring, line] of [
      ['nothing (floor)', '[data-testid="day-header"]', false, true],
      ['timeline slices', '[data-testid="track-slice"]'],
      ['hourly columns', '[data-testid="hour-column"]'],
      ['category tiles', '[data-testid="category-tile"]'],
      ['donut ring', '[data-testid="donut-arc"]', true],
    ]) {
      await page.locator(selector).first().scrollIntoViewIfNeeded();
      const { top } = await profiled(cdp, `hover-${name.replace(/\W+/g, '-')}`, () => hover(page, name, selector, ring, line));
      printTop(top.slice(0, 5));
    }
    await page.mouse.move(0, 0);

    await run(['history (tab, 15 rows)', 'history', clickOn('[data-testid="nav-activity"]'), { wait: '[data-testid="history-row"]', count: 15 }, dayCommands, dayAlone]);
    await run(['history (1000 rows a page)', 'history-1000', choose('[data-testid="page-size"]', '1000'), { wait: '[data-testid="history-row"]', count: 1000 }, []]);
    await run(['history (page 2 of 1000)', 'history-page-2', clickOn('[data-testid="page-next"]'), { wait: '[data-testid="page-position"]', text: `2 / ${Math.ceil(timeline.length / 1000)}` }, []]);
    await run(['history (search, 1000 rows)', 'history-search', `{ const s = document.querySelector('[data-testid="history-search"]'); const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set; set.call(s, 'slack'); s.dispatchEvent(new Event('input', { bubbles: true })); }`, { wait: '[data-testid="page-position"]', text: `1 / ${Math.ceil(slackRows / 1000)}` }, []]);

    await page.getByTestId('nav-reports').click();
    await page.getByTestId('report-table').waitFor();
    await run(['month report', 'month', clickOn('[data-testid="period-month"]'), { wait: '[data-testid="report-table-row"]', count: 30 }, ['get_periodic_report'], monthAlone]);

    await context.close();
    await browser.close();
    plain?.close();
  } finally {
    harness.stop();
  }
}

await main();
