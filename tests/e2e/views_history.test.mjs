// The activity history in chromium on canned program replies: hide-short, search as plain text,
// filters, paging, titles as text, and the empty day.
// Needs QUORLANE_FRONTEND (playwright-core) and QUORLANE_PAGE_DIST (the built page).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { baseReplies, interval } from './support/fixtures.mjs';
import { fixturePages } from './support/fixture-session.mjs';

const open = fixturePages();

const NOW = Date.UTC(2025, 5, 4, 16);
const at = (minutes) => Date.UTC(2025, 5, 4, 7) + minutes * 60_000;

async function history(timeline) {
  const opened = await open(baseReplies({ get_day_timeline: timeline }), { nowMs: NOW });
  await opened.page.getByTestId('nav-activity').click();
  await opened.page.getByTestId('history').waitFor();
  return opened;
}

const text = (page, id) => page.getByTestId(id).textContent();
const titles = (page) => page.getByTestId('history-title').allTextContents();

test('hide-short, search and filters change the table but not the cards', async () => {
  const day = [
    interval(at(0), 600, { window_title: 'main.cpp - quorlane' }),
    interval(at(10), 3, { window_title: 'flash' }),
    interval(at(11), 300, { app_name: 'Slack', category: 'Communication', window_title: '<b>Release</b> thread' }),
    interval(at(16), 240, { app_name: 'Away / Idle', category: 'Idle', is_idle: true, window_title: '' }),
    interval(at(20), 120, { app_name: 'Mozilla Firefox', category: 'Research & Reading', site_domain: 'GitHub.com', window_title: 'a.*b (draft' }),
  ];
  const { page, context } = await history(day);
  await page.getByTestId('history-row').first().waitFor();
  assert.equal(await text(page, 'history-total-value'), '5');
  assert.equal(await text(page, 'history-page-value'), '4 / 5');
  assert.deepEqual(await titles(page), ['a.*b (draft', '—', '<b>Release</b> thread', 'main.cpp - quorlane']);
  assert.equal(await page.locator('[data-testid="history-table"] b').count(), 0);

  await page.getByTestId('hide-short').uncheck();
  await page.getByTestId('history-page-value').filter({ hasText: '5 / 5' }).waitFor();

  for (const [search, want] of [
    ['RELEASE', ['<b>Release</b> thread']],
    ['github', ['a.*b (draft']],
    ['.*b (', ['a.*b (draft']],
    ['a.*x', []],
    ['   ', ['a.*b (draft', '—', '<b>Release</b> thread', 'flash', 'main.cpp - quorlane']],
    ['away / idle', ['—']],
  ]) {
    await page.getByTestId('history-search').fill(search);
    if (want.length === 0) await page.getByTestId('history-empty').waitFor();
    else await page.getByTestId('history-row').first().waitFor();
    assert.deepEqual(await titles(page), want, `search ${JSON.stringify(search)}`);
    assert.equal(await text(page, 'history-total-value'), '5');
  }
  await page.getByTestId('history-search').fill('');
  await page.getByTestId('status-idle').click();
  await page.getByTestId('history-page-value').filter({ hasText: '1 / 5' }).waitFor();
  assert.equal(await page.getByTestId('history-app').textContent(), 'Away / Idle');
  await page.getByTestId('status-all').click();
  await page.getByTestId('history-category').selectOption('Communication');
  await page.getByTestId('history-page-value').filter({ hasText: '1 / 5' }).waitFor();
  assert.deepEqual(
    await page.getByTestId('history-category').locator('option').allTextContents(),
    ['All (4)', 'Communication', 'Core Work', 'Away / Idle', 'Research & Reading'],
  );
  await context.close();
});

test('paging: four buttons, page size back to page 1', async () => {
  const day = Array.from({ length: 40 }, (_, i) => interval(at(i * 2), 60, { window_title: `row ${i}` }));
  const { page, context } = await history(day);
  await page.getByTestId('pager').waitFor();
  assert.equal(await text(page, 'pager-range'), '1 – 15 of 40 total events');
  assert.equal(await page.getByTestId('page-first').isDisabled(), true);
  await page.getByTestId('page-last').click();
  await page.getByTestId('page-position').filter({ hasText: '3 / 3' }).waitFor();
  assert.equal(await text(page, 'pager-range'), '31 – 40 of 40 total events');
  assert.equal(await page.getByTestId('page-next').isDisabled(), true);
  assert.deepEqual((await titles(page)).slice(0, 2), ['row 9', 'row 8']);
  await page.getByTestId('page-size').selectOption('1000');
  await page.getByTestId('page-position').filter({ hasText: '1 / 1' }).waitFor();
  assert.equal(await page.getByTestId('history-row').count(), 40);
  await context.close();
});

test('an empty day shows zeros, the switching dash, one page and no pager', async () => {
  const { page, context } = await history([]);
  await page.getByTestId('history-empty').waitFor();
  assert.equal(await text(page, 'history-total-value'), '0');
  assert.equal(await text(page, 'history-active-value'), '0s');
  assert.equal(await text(page, 'history-switching-value'), '—');
  assert.equal(await text(page, 'history-switching-caption'), 'No activity recorded');
  assert.equal(await text(page, 'history-page-value'), '0 / 0');
  assert.match(await page.getByTestId('history-page').textContent(), /Page 1 of 1/);
  assert.equal(await page.getByTestId('pager').count(), 0);
  await context.close();
});
