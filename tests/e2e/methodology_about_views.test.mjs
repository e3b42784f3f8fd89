// The methodology and about views in chromium with a fixture program inside the page: the
// platform note and tile before and after the platform information arrives, every card, the
// texts that follow the language and those that stay, and the product link through the opener.
// Needs QUORLANE_FRONTEND and QUORLANE_PAGE_DIST (the built page).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { until } from './support/browser.mjs';
import { fixtureBrowser } from './support/fixture-session.mjs';
import { defaultReplies } from './support/fixture-transport.mjs';

const fixture = fixtureBrowser();

const platform = (os) => ({ ok: { ...defaultReplies().get_platform_info.ok, os_platform: os } });

async function openTab(tab, { language = 'en', replies = {}, ...options } = {}) {
  const fx = await fixture.open({
    ...options,
    replies: {
      get_settings: { ok: { idle_threshold_seconds: 30, autostart: false, language, theme: 'light', palette: 'default' } },
      ...replies,
    },
  });
  await fx.page.getByTestId(`nav-${tab}`).click();
  await fx.page.getByTestId(tab).waitFor();
  return fx;
}

describe('methodology', () => {
  const generic = '• Samples foreground active window every 1 second via OS native APIs.';
  const win = '• Samples foreground active window every 1 second via Win32 API.';

  for (const [os, after] of [['windows', win], ['linux', generic]]) {
    test(`the platform note before the platform is known, then on ${os}`, async () => {
      const fx = await openTab('methodology', { replies: { get_platform_info: 'hold' } });
      const note = fx.page.getByTestId('platform-note');
      assert.equal(await note.textContent(), generic);
      await fx.release('get_platform_info', platform(os));
      await until(() => note.textContent(), (t) => t === after, 'note after the platform');
      await fx.close();
    });
  }

  test('every card, tile and row; in Vietnamese the chip and examples stay English', async () => {
    const fx = await openTab('methodology', { width: 900 });
    const { page } = fx;
    for (const id of ['active-work', 'focus-score', 'deep-work', 'privacy', 'context-switch']) {
      await page.getByTestId(`rule-${id}`).waitFor();
    }
    assert.equal(await page.getByTestId('day-type-rule').count(), 6);
    const rows = page.getByTestId('category-rule');
    assert.equal(await rows.count(), 8);
    assert.match(await rows.nth(7).textContent(), /Quorlane marks you as Away\/Idle/);
    assert.match(await page.getByTestId('rule-focus-score').textContent(), /Focus Score \(%\) Formula/);

    await page.getByTestId('nav-settings').click();
    await fx.close();

    const vi = await openTab('methodology', { language: 'vi', width: 900 });
    const view = vi.page.getByTestId('methodology');
    await view.filter({ hasText: 'Phương pháp & quy tắc tính chỉ số' }).waitFor();
    const body = await view.textContent();
    assert.match(body, /100% Transparent/);
    assert.match(body, /VS Code, Android Studio, Unity, Joplin, Word, Excel, Photoshop, Figma\.\.\./);
    assert.doesNotMatch(body, /Active Work Time Calculation/);
    assert.match(await vi.page.getByTestId('category-rule').nth(0).textContent(), /Công việc cốt lõi/);
    await vi.close();
  });
});

describe('about', () => {
  const tile = async (page) => [
    await page.getByTestId('platform-tile').getByTestId('tile-title').textContent(),
    await page.getByTestId('platform-tile').getByTestId('tile-subtitle').textContent(),
  ];

  test('the platform tile names Win32 until the platform is known, then what this build uses on Linux', async () => {
    const fx = await openTab('about', { replies: { get_platform_info: 'hold' } });
    assert.deepEqual(await tile(fx.page), ['Win32 API', 'SetWinEventHook & GetLastInputInfo']);
    await fx.release('get_platform_info', platform('linux'));
    await until(() => tile(fx.page), (t) => t[0] === 'X11 & D-Bus', 'linux tile');
    assert.deepEqual(await tile(fx.page), ['X11 & D-Bus', '_NET_ACTIVE_WINDOW, XScreenSaver idle & logind signals']);
    assert.doesNotMatch(await fx.page.getByTestId('about').textContent(), /Win32/);
    await fx.close();
  });

  test('on Windows the tile keeps the Win32 names', async () => {
    const fx = await openTab('about', { replies: { get_platform_info: platform('windows') } });
    await until(() => fx.calls('get_platform_info'), (c) => c.length === 1, 'platform');
    assert.deepEqual(await tile(fx.page), ['Win32 API', 'SetWinEventHook & GetLastInputInfo']);
    await fx.close();
  });

  test('cards, badges and the version; in Vietnamese only the keyed texts change', async () => {
    const fx = await openTab('about', { language: 'vi', width: 900 });
    const view = fx.page.getByTestId('about');
    await view.filter({ hasText: 'Ưu tiên quyền riêng tư' }).waitFor();
    const body = await view.textContent();
    assert.equal(await fx.page.getByTestId('feature-card').count(), 4);
    for (const fixed of ['Zero Browser Extensions', 'Unified Categories', 'Technology Stack', 'SQLite (WAL)', 'v2.5.5', 'Quorlane']) {
      assert.ok(body.includes(fixed), fixed);
    }
    assert.ok(!body.includes('Privacy First'), 'badge follows the language');
    await fx.close();
  });

  test('the icon opens the product page through the opener, else in a new window', async () => {
    const fx = await openTab('about');
    const icon = fx.page.getByTestId('about-icon');
    assert.equal(await icon.getAttribute('title'), 'Quorlane - https://www.morlith.com/quorlane');
    await icon.click();
    const opened = await until(() => fx.calls('plugin:opener|open_url'), (c) => c.length === 1, 'opener');
    assert.deepEqual(opened[0].args, { url: 'https://www.morlith.com/quorlane' });
    assert.deepEqual(await fx.opened(), []);

    await fx.reply('plugin:opener|open_url', { err: 'no handler' });
    await icon.click();
    const fallback = await until(() => fx.opened(), (o) => o.length === 1, 'fallback window');
    assert.deepEqual(fallback, [{ url: 'https://www.morlith.com/quorlane', target: '_blank' }]);
    await fx.close();
  });
});
