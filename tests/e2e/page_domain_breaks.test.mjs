// Domains break only after their dots, in chromium with a fixture program inside the page, drawn
// with DejaVu and with URW's faces: the dashboard's top website (a table of domains, at widths from
// 900 to 1920 px), the dashboard's and the reports' lists of sites and the overview's. A line
// ends after a dot (a gathered name that is no domain, between its words), never inside a part
// nor at a hyphen; a part too wide for its box stands alone on its line, cut, and the text then
// shows whole on hover (its tooltip) and on focus (its name and the card under it).
// Needs QUORLANE_FRONTEND and QUORLANE_PAGE_DIST (the built page), fonts-urw-base35 and DejaVu.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { until } from './support/browser.mjs';
import { fixtureBrowser } from './support/fixture-session.mjs';
import { baseReplies, frames, makeOverview, makeSummary } from './support/fixtures.mjs';
import { recordedReport } from './support/recorded-views.mjs';

const domains = [
  'news.ycombinator.com',
  'wiki.internal-engineering-handbook.co.uk',
  'dichvucong.gov.vn',
  'console.cloud.google.com',
  'docs.google.com',
  // The program's gathered name, which the key figure shows as it comes.
  'Other Websites',
];
const widths = [900, 1024, 1120, 1280, 1440, 1920];
const sites = (list) => list.map((domain, i) => ({ domain, total_seconds: 4000 - i * 500, percentage: 40 - i * 5 }));

// Runs in the page: for each element of `selector`, its text, the offsets at which its lines
// start, the lines that reach past its box, and what it offers when cut.
function layoutOf(selector) {
  const range = document.createRange();
  return [...document.querySelectorAll(selector)].map((element) => {
    const style = getComputedStyle(element);
    const right = element.getBoundingClientRect().left + element.clientLeft + element.clientWidth - parseFloat(style.paddingRight);
    const lines = [];
    let offset = 0;
    let last = null;
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      for (let i = 0; i < node.data.length; i++) {
        range.setStart(node, i);
        range.setEnd(node, i + 1);
        const at = [...range.getClientRects()].find((r) => r.width > 0);
        if (at && node.data[i].trim()) {
          if (!last || (at.top + at.bottom) / 2 > last.bottom) lines.push({ start: offset + i, right: at.right });
          lines.at(-1).right = Math.max(lines.at(-1).right, at.right);
          last = at;
        }
      }
      offset += node.data.length;
    }
    return {
      text: element.textContent,
      starts: lines.map((line) => line.start),
      over: lines.filter((line) => line.right > right + 0.5).map((line) => line.start),
      cut: element.dataset.cut === 'true',
      tabIndex: element.tabIndex,
      name: element.getAttribute('aria-label'),
      title: element.title,
    };
  });
}

// What is wrong with one laid-out text: a line starting where no break may be, a cut line that
// holds more than one part, a cut text that does not offer itself whole, or an uncut one that does.
function faults({ text, starts, over, cut, tabIndex, name, title }) {
  const found = [];
  const lineOf = (start) => text.slice(start, starts.find((s) => s > start) ?? text.length).trim();
  for (const start of starts.slice(1)) {
    if (!/[.\s]/.test(text[start - 1])) found.push(`breaks before "${text.slice(start)}"`);
  }
  for (const start of over) {
    if (/\.(?=.)/.test(lineOf(start))) found.push(`cut line "${lineOf(start)}" holds more than one part`);
  }
  if (over.length > 0 && !(cut && tabIndex === 0 && name === text && title === text)) found.push('cut, but not offered whole');
  if (over.length === 0 && cut) found.push('marked cut, but whole');
  return found;
}

// Sets the window's width and waits until every text that may be cut has been measured again.
async function resize(page, width) {
  await page.setViewportSize({ width, height: 900 });
  await until(
    () =>
      page.evaluate(() =>
        [...document.querySelectorAll('[data-cut]')].every(
          (el) => (el.dataset.cut === 'true') === el.scrollWidth > el.clientWidth + 1,
        ),
      ),
    Boolean,
    `the texts measured at ${width} px`,
  );
}

async function check(page, selector, where) {
  const found = [];
  for (const layout of await page.evaluate(layoutOf, selector)) {
    for (const fault of faults(layout)) found.push(`${where}: ${layout.text}: ${fault}`);
  }
  return found;
}

// Focus on a cut text shows it whole in the card under it.
async function cardOnFocus(page, testId) {
  const element = page.getByTestId(testId).first();
  await element.focus();
  const card = await page.getByTestId('full-text-card').textContent();
  await element.blur();
  return card;
}

for (const fonts of ['dejavu', 'urw']) {
  describe(`${fonts} faces`, () => {
    const browser = fixtureBrowser({ fonts });

    test('the top website and the web activity list, at every width', async () => {
      const summary = (first) =>
        makeSummary({ total_active_seconds: 20_000, top_websites: sites([first, ...domains.filter((d) => d !== first)]) });
      const fx = await browser.open({ replies: frames(baseReplies({ get_dashboard_summary: summary(domains[0]) })) });
      const value = fx.page.getByTestId('figure-topSite-value');
      const found = [];
      let cutSeen = 0;
      for (const domain of domains) {
        await fx.reply('get_dashboard_summary', { ok: summary(domain) });
        await fx.emit('activity-updated');
        await until(async () => {
          await fx.page.clock.runFor(300);
          return value.textContent();
        }, (text) => text === domain, `the top website ${domain}`);
        for (const width of widths) {
          await resize(fx.page, width);
          found.push(...(await check(fx.page, '[data-testid="figure-topSite-value"]', `${width} px, key figure`)));
          found.push(...(await check(fx.page, '[data-testid="web-activity-list"] [data-testid="row-name"]', `${width} px, list`)));
          if (await value.evaluate((el) => el.dataset.cut === 'true')) {
            cutSeen += 1;
            assert.equal(await cardOnFocus(fx.page, 'figure-topSite-value'), domain);
          }
        }
      }
      assert.deepEqual([...new Set(found)], []);
      // The long hyphenated part is wider than the key figure at every width.
      assert.ok(cutSeen >= widths.length, `only ${cutSeen} cut top websites`);
      await fx.close();
    });

    test('the reports and the overview list their sites', async () => {
      const fx = await browser.open({
        replies: frames(
          baseReplies({
            get_periodic_report: (args) => {
              const report = recordedReport(args);
              report.summary.top_websites = sites(domains);
              return report;
            },
            get_lifetime_overview: makeOverview({ top_websites: sites(domains.slice(0, 5)) }),
          }),
        ),
      });
      const found = [];
      for (const width of [900, 1280, 1920]) {
        await fx.page.setViewportSize({ width, height: 900 });
        await fx.page.getByTestId('nav-reports').click();
        await fx.page.getByTestId('report-site-name').first().waitFor();
        found.push(...(await check(fx.page, '[data-testid="report-site-name"]', `${width} px, reports`)));
        await fx.page.getByTestId('nav-overview').click();
        await fx.page.getByTestId('lifetime-site-domain').first().waitFor();
        found.push(...(await check(fx.page, '[data-testid="lifetime-site-domain"]', `${width} px, overview`)));
      }
      assert.deepEqual(found, []);
      await fx.close();
    });
  });
}
