// How long the page takes to show a heavy day and a month, beside the program's own time for the
// same commands. Not a test: it prints figures. Run it against a harness built without sanitizers:
//   QUORLANE_HARNESS=build-bench/tests/harness/quorlane-harness QUORLANE_FRONTEND=frontend \
//     node bench/page_views_bench.mjs
// A day of 3,000 intervals and a month around it are recorded through tracker events; then, in
// chromium, the time from the click to the painted view is split into the program's answer time
// (the commands' resource timing) and what the page adds. Hovering is measured with the browser's
// event timing: pointer events whose handling and next paint took 16 ms or more.
import { launchBrowser } from '../tests/e2e/support/fixture-page.mjs';
import { startHarness } from '../tests/e2e/support/harness.mjs';

const ZONE = 'Europe/Berlin';
const DAY_START = Date.UTC(2025, 5, 3, 22, 0); // Wednesday 4 June 2025, 00:00 in Berlin
const DAY_END = DAY_START + 86_400_000 - 1;
const RUNS = 5;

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

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function timed(fn) {
  const start = performance.now();
  await fn();
  return performance.now() - start;
}

// Clicks `selector` in the page and resolves with the milliseconds until the view is ready (`count`
// elements match `wait`, or its first match reads `text`) and a frame has been painted, and with
// the program's answer time of the commands sent meanwhile.
async function clickToPaint(page, selector, until) {
  return page.evaluate(
    ({ selector, until }) =>
      new Promise((resolve) => {
        const ready = () => {
          const found = document.querySelectorAll(until.wait);
          return until.text === undefined ? found.length >= until.count : found[0]?.textContent === until.text;
        };
        performance.clearResourceTimings();
        const start = performance.now();
        const done = () => {
          requestAnimationFrame(() =>
            setTimeout(() => {
              const ipc = performance.getEntriesByType('resource').filter((e) => e.name.includes('/ipc/get_') && e.startTime >= start);
              const answered = ipc.length ? Math.max(...ipc.map((e) => e.responseEnd)) - start : 0;
              resolve({ total: performance.now() - start, answered, commands: ipc.map((e) => e.name.split('/').pop()) });
            }),
          );
        };
        const observer = new MutationObserver(() => {
          if (ready()) {
            observer.disconnect();
            done();
          }
        });
        observer.observe(document.body, { childList: true, subtree: true, characterData: true });
        setTimeout(() => {
          observer.disconnect();
          resolve({ total: NaN, answered: NaN, commands: [], timedOut: true });
        }, 60_000);
        document.querySelector(selector).click();
      }),
    { selector, until },
  );
}

function row(name, view, commandsMs) {
  console.log(
    `${name.padEnd(26)} painted ${view.total.toFixed(1).padStart(7)} ms   answers ${view.answered.toFixed(1).padStart(7)} ms   page adds ${(view.total - view.answered).toFixed(1).padStart(7)} ms   commands alone ${commandsMs.toFixed(1).padStart(7)} ms`,
  );
}

async function main() {
  const now = DAY_END + 1 + 10 * 3600_000; // the next day, 10:00
  process.env.TZ = ZONE;
  const harness = await startHarness(DAY_START);
  try {
    // The month around the day: 1 June to 3 June and 5 June to 30 June, 60 switches a day.
    for (let d = 1; d <= 30; d++) {
      if (d === 4) continue;
      await record(harness.ipc, Date.UTC(2025, 5, d, 6, 0), 60, 4 * 60_000);
    }
    // The heavy day: 3,000 intervals of 20 s from 00:00 on.
    await record(harness.ipc, DAY_START, 3000, 20_000);
    await harness.ipc('harness_set_now', { nowMs: now });
    console.error('recorded');

    const dayArgs = { startMs: DAY_START, endMs: DAY_END, limit: 3000 };
    const dayTimes = [];
    for (let i = 0; i < RUNS; i++) {
      dayTimes.push(
        await timed(() => Promise.all([harness.ipc('get_dashboard_summary', dayArgs), harness.ipc('get_day_timeline', dayArgs)])),
      );
    }
    const timeline = await harness.ipc('get_day_timeline', dayArgs);

    const browser = await launchBrowser();
    const context = await browser.newContext({ timezoneId: ZONE, locale: 'en-US', viewport: { width: 1280, height: 900 } });
    const page = await context.newPage();
    // The page's clock starts at the program's "now" and runs in real time.
    await page.clock.install({ time: now });
    await page.goto(`${harness.baseUrl}/`);
    await page.getByTestId('dashboard').waitFor();

    console.error(`timeline of ${timeline.length}; page open`);
    row('dashboard (prev day)', await clickToPaint(page, '[data-testid="prev-day"]', { wait: '[data-testid="track-slice"]', count: timeline.length }), median(dayTimes));

    // Hover across the strip: pointer events slower than a frame.
    await page.evaluate(() => {
      window.__slow = [];
      new PerformanceObserver((list) => window.__slow.push(...list.getEntries().map((e) => e.duration))).observe({ type: 'event', durationThreshold: 16, buffered: false });
    });
    const strip = await page.getByTestId('day-timeline').locator('div.relative.h-6').boundingBox();
    const moves = 300;
    const hoverMs = await timed(async () => {
      for (let i = 0; i < moves; i++) {
        await page.mouse.move(strip.x + (strip.width * i) / moves, strip.y + strip.height / 2);
      }
    });
    await page.waitForTimeout(200);
    const slow = await page.evaluate(() => window.__slow);

    row('history (tab, 15 rows)', await clickToPaint(page, '[data-testid="nav-activity"]', { wait: '[data-testid="history-row"]', count: 15 }), median(dayTimes));
    await page.getByTestId('page-size').selectOption('1000');
    row('history (1000-row page)', await clickToPaint(page, '[data-testid="page-next"]', { wait: '[data-testid="page-position"]', text: '2 / 3' }), 0);

    await page.getByTestId('page-size').selectOption('15');
    await page.getByTestId('nav-reports').click({ timeout: 120_000 });
    await page.getByTestId('report-table').waitFor();
    const month = await clickToPaint(page, '[data-testid="period-month"]', { wait: '[data-testid="report-table-row"]', count: 30 });
    row('month report (page)', month, 0);
    await context.close();
    await browser.close();

    const monthArgs = await (async () => {
      const days = [];
      for (let d = 1; d <= 30; d++) {
        const start = new Date(Date.UTC(2025, 5, d) - 2 * 3600_000).getTime();
        days.push({ date_str: `2025-06-${String(d).padStart(2, '0')}`, day_label: String(d), start_ms: start, end_ms: start + 86_400_000 - 1 });
      }
      return { startMs: days[0].start_ms, endMs: days[29].end_ms, days };
    })();
    const monthTimes = [];
    for (let i = 0; i < RUNS; i++) monthTimes.push(await timed(() => harness.ipc('get_periodic_report', monthArgs)));

    console.log(`day of ${timeline.length} intervals, a month of ${30 * 60 + 3000} switches`);
    console.log(`month report command alone: ${median(monthTimes).toFixed(1)} ms`);
    console.log(
      `hover over the strip: ${moves} moves in ${hoverMs.toFixed(0)} ms; ${slow.length} pointer events took 16 ms or more` +
        (slow.length ? ` (longest ${Math.max(...slow).toFixed(0)} ms)` : ''),
    );
  } finally {
    harness.stop();
  }
}

await main();
