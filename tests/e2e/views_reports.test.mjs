// The reports view in chromium on canned program replies: week and month windows from local
// midnights (Berlin's March change, a leap February), labels and title, the cache of past
// periods, a slow reply for another window, and the failed and empty forms.
// Needs QUORLANE_FRONTEND (playwright-core) and QUORLANE_PAGE_DIST (the built page).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { baseReplies, deferred, periodicReport } from './support/fixtures.mjs';
import { until } from './support/browser.mjs';
import { fixturePages } from './support/fixture-session.mjs';

const open = fixturePages();

async function reports(nowMs, replies, options = {}) {
  const opened = await open(baseReplies(replies), { nowMs, ...options });
  await opened.page.getByTestId('nav-reports').click();
  await opened.page.getByTestId('reports').waitFor();
  return opened;
}

const asked = async (calls) => (await calls('get_periodic_report')).map((c) => c.args);
const berlinMidnight = (y, m, d) => Date.UTC(y, m - 1, d) - (m >= 4 && m <= 10 ? 2 : 1) * 3600_000;

test('the week of 2 June 2025: window, days, labels and title', async () => {
  const { page, context, calls } = await reports(Date.UTC(2025, 5, 4, 10), {
    get_periodic_report: (args) => periodicReport(args, [3600, 7200, 5400]),
  });
  await page.getByTestId('report-title').filter({ hasText: 'Weekly (Jun 2 – Jun 8, 2025)' }).waitFor();
  const [args] = await asked(calls);
  assert.equal(args.startMs, berlinMidnight(2025, 6, 2));
  assert.equal(args.endMs, berlinMidnight(2025, 6, 9) - 1);
  assert.deepEqual(
    args.days.map((d) => d.day_label),
    ['Mon (2/6)', 'Tue (3/6)', 'Wed (4/6)', 'Thu (5/6)', 'Fri (6/6)', 'Sat (7/6)', 'Sun (8/6)'],
  );
  assert.equal(args.days[6].date_str, '2025-06-08');
  await page.getByTestId('report-peak-value').filter({ hasText: 'Tue (3/6)' }).waitFor();
  assert.deepEqual(
    await page.getByTestId('report-day-column').evaluateAll((els) => els.map((e) => e.dataset.peak)),
    ['false', 'true', 'false', 'false', 'false', 'false', 'false'],
  );
  assert.equal(await page.getByTestId('report-next').isDisabled(), true);
  await context.close();
});

test("the week of Berlin's March change keeps seven local days, the last one 23 hours long", async () => {
  const { page, context, calls } = await reports(Date.UTC(2025, 2, 27, 10), {
    get_periodic_report: (args) => periodicReport(args),
  });
  await page.getByTestId('report-title').filter({ hasText: 'Weekly (Mar 24 – Mar 30, 2025)' }).waitFor();
  const [args] = await asked(calls);
  const lengths = args.days.map((d) => (d.end_ms + 1 - d.start_ms) / 3600_000);
  assert.deepEqual(lengths, [24, 24, 24, 24, 24, 24, 23]);
  assert.equal(args.days[6].start_ms, Date.UTC(2025, 2, 29, 23));
  assert.equal(args.days[6].end_ms, Date.UTC(2025, 2, 30, 22) - 1);
  await context.close();
});

test('February 2024 has 29 days labelled 1 to 29, and a month step from the 31st lands in the next month', async () => {
  const { page, context, calls } = await reports(Date.UTC(2024, 2, 31, 10), {
    get_periodic_report: (args) => periodicReport(args),
  });
  await page.getByTestId('period-month').click();
  await page.getByTestId('report-title').filter({ hasText: 'March 2024' }).waitFor();
  await page.getByTestId('report-prev').click();
  await page.getByTestId('report-title').filter({ hasText: 'February 2024' }).waitFor();
  const february = (await asked(calls)).at(-1);
  assert.equal(february.days.length, 29);
  assert.deepEqual(february.days.map((d) => d.day_label), Array.from({ length: 29 }, (_, i) => String(i + 1)));
  assert.equal(february.startMs, Date.UTC(2024, 0, 31, 23));
  await page.getByTestId('report-day-label').nth(28).filter({ hasText: '29' }).waitFor();
  await page.getByTestId('report-next').click();
  await page.getByTestId('report-title').filter({ hasText: 'March 2024' }).waitFor();
  await context.close();
});

test('a past week is asked for once; the current one is shown from the cache and asked again', async () => {
  const { page, context, calls } = await reports(Date.UTC(2025, 5, 4, 10), {
    get_periodic_report: (args) => periodicReport(args, [3600]),
  });
  await page.getByTestId('report-title').filter({ hasText: 'Jun 2 –' }).waitFor();
  await page.getByTestId('report-prev').click();
  await page.getByTestId('report-title').filter({ hasText: 'May 26 –' }).waitFor();
  await page.getByTestId('report-active-value').filter({ hasText: '1h 0m' }).waitFor();
  await page.getByTestId('report-today').click();
  await page.getByTestId('report-title').filter({ hasText: 'Jun 2 –' }).waitFor();
  await page.getByTestId('report-prev').click();
  await page.getByTestId('report-title').filter({ hasText: 'May 26 –' }).waitFor();
  await page.getByTestId('report-active-value').filter({ hasText: '1h 0m' }).waitFor();
  const starts = (await asked(calls)).map((a) => new Date(a.startMs).toISOString().slice(0, 10));
  assert.deepEqual(starts, ['2025-06-01', '2025-05-25', '2025-06-01']);

  // Leaving the tab keeps the cache: the past week comes back without a command.
  await page.getByTestId('nav-dashboard').click();
  await page.getByTestId('nav-reports').click();
  await page.getByTestId('report-prev').click();
  await page.getByTestId('report-active-value').filter({ hasText: '1h 0m' }).waitFor();
  assert.equal((await asked(calls)).filter((a) => a.startMs === berlinMidnight(2025, 5, 26)).length, 1);
  await context.close();
});

test("a slow reply for the week left behind never shows under the next week's title", async () => {
  const slow = deferred();
  let first = true;
  const { page, context, answered } = await reports(Date.UTC(2025, 5, 4, 10), {
    get_periodic_report: (args) => {
      const current = args.startMs === berlinMidnight(2025, 6, 2);
      const report = periodicReport(args, current ? [7200, 7200, 7200] : [1800]);
      if (!first) return report;
      first = false;
      return slow.promise.then(() => report);
    },
  });
  await page.getByTestId('report-loading').waitFor();
  await page.getByTestId('report-prev').click();
  await page.getByTestId('report-active-value').filter({ hasText: '30m' }).waitFor();
  const before = await answered();
  slow.resolve();
  await until(answered, (n) => n > before, 'the slow reply');
  // Let the page take the reply in: it lands in the cache, not on the screen.
  for (let i = 0; i < 3; i++) {
    await page.evaluate(() => new Promise((done) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => done();
      channel.port2.postMessage(0);
    }));
  }
  assert.equal(await page.getByTestId('report-active-value').textContent(), '30m');
  assert.equal(
    await page.getByTestId('report-body').getAttribute('data-report-window'),
    `${berlinMidnight(2025, 5, 26)}_${berlinMidnight(2025, 6, 2) - 1}`,
  );
  await page.getByTestId('report-next').click();
  await page.getByTestId('report-active-value').filter({ hasText: '6h 0m' }).waitFor();
  await context.close();
});

test('a failed load shows the empty form; with no data previous is never disabled', async () => {
  const { page, context } = await reports(Date.UTC(2025, 5, 4, 10), {
    get_periodic_report: { err: 'database is locked' },
  });
  await page.waitForFunction(() => document.querySelector('[data-testid="report-loading"]') === null);
  assert.equal(await page.getByTestId('report-peak-value').textContent(), '—');
  assert.equal(await page.getByTestId('report-focus-value').textContent(), '—');
  assert.equal(await page.getByTestId('report-apps').filter({ hasText: 'No applications recorded in this period' }).count(), 1);
  assert.equal(await page.getByTestId('report-prev').isDisabled(), false);
  await context.close();
});

test('previous stops at the week and the month of the first record', async () => {
  const earliest = Date.UTC(2025, 4, 28, 9); // Wednesday 28 May 2025
  const { page, context } = await reports(Date.UTC(2025, 5, 4, 10), {
    get_earliest_timestamp: earliest,
    get_periodic_report: (args) => periodicReport(args),
  });
  await page.getByTestId('report-title').filter({ hasText: 'Jun 2 –' }).waitFor();
  await page.getByTestId('report-prev').click();
  await page.getByTestId('report-title').filter({ hasText: 'May 26 –' }).waitFor();
  assert.equal(await page.getByTestId('report-prev').isDisabled(), true);
  assert.equal(await page.getByTestId('report-prev').getAttribute('title'), 'Reached earliest recorded data');
  await page.getByTestId('period-month').click();
  await page.getByTestId('report-title').filter({ hasText: 'May 2025' }).waitFor();
  assert.equal(await page.getByTestId('report-prev').isDisabled(), true);
  await context.close();
});
