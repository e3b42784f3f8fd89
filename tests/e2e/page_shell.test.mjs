// The page's frame in chromium with a fixture program inside the page: header, sidebar, footer,
// the status poll and live refresh on the page's own stopped clock, settings applied at start,
// appearance, device filter and the link opener. Widths 900 and 1280; time zone and locale pinned.
// Needs QUORLANE_FRONTEND and QUORLANE_PAGE_DIST (the built page).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { until } from './support/browser.mjs';
import { fixtureBrowser } from './support/fixture-session.mjs';
import { device, status, T0 } from './support/fixture-transport.mjs';

const fixture = fixtureBrowser();

async function open(options) {
  return fixture.open(options);
}

describe('status card', () => {
  const cases = [
    {
      name: 'active, in a browser',
      status: status({
        app_name: 'Firefox',
        category: 'Research & Reading',
        site_domain: 'developer.mozilla.org',
        window_title: '<b>Array</b> - MDN',
        elapsed_seconds: 3909,
      }),
      headline: 'Firefox',
      detail: '<b>Array</b> - MDN',
      badge: 'Research & Reading',
      domain: 'developer.mozilla.org',
      session: '1h 5m 9s',
    },
    {
      name: 'active, empty title',
      status: status({ window_title: '', category: 'Finance' }),
      headline: 'Visual Studio Code',
      detail: 'Active window',
      badge: 'Finance',
      domain: null,
      session: '2m 5s',
    },
    {
      name: 'idle',
      status: status({ is_idle: true, site_domain: 'github.com', current_idle_seconds: 42 }),
      headline: 'Away / Idle',
      detail: 'No user input for 42s',
      badge: null,
      domain: null,
      session: '2m 5s',
    },
    {
      name: 'paused',
      status: status({ is_paused: true, is_idle: true }),
      headline: 'Tracking Paused',
      detail: 'Activity monitoring is paused in settings',
      badge: null,
      domain: null,
      session: null,
    },
  ];
  // One page: each case becomes the program's answer and the next poll shows it.
  test('shows each state as the poll reports it', async () => {
    const fx = await open({ width: 900 });
    const card = fx.page.getByTestId('status');
    for (const c of cases) {
      await fx.reply('get_current_status', { ok: c.status });
      await fx.page.clock.runFor(1000);
      await card.getByTestId('status-app').filter({ hasText: c.headline }).waitFor();
      assert.equal(await card.getByTestId('status-app').textContent(), c.headline, c.name);
      assert.equal(await card.getByTestId('status-title').textContent(), c.detail, c.name);
      const badge = card.getByTestId('category-badge');
      assert.equal(c.badge === null ? await badge.count() : await badge.textContent(), c.badge ?? 0, c.name);
      const domain = card.getByTestId('status-domain');
      assert.equal(c.domain === null ? await domain.count() : await domain.textContent(), c.domain ?? 0, c.name);
      const session = card.getByTestId('status-elapsed');
      assert.equal(c.session === null ? await session.count() : await session.textContent(), c.session ?? 0, c.name);
      assert.equal(await fx.page.locator('#root b').count(), 0, 'titles are text, never markup');
    }
    assert.deepEqual(fx.errors, []);
    await fx.close();
  });

  test('holds its place until the first status arrives', async () => {
    const fx = await open({ replies: { get_current_status: 'hold' } });
    await fx.page.getByTestId('status-placeholder').waitFor({ state: 'attached' });
    await fx.release('get_current_status', { ok: status() });
    await fx.page.getByTestId('status').waitFor();
    await fx.close();
  });
});

describe('polling and live refresh', () => {
  const summaries = async (fx) => (await fx.calls('get_dashboard_summary')).length;

  test('the first poll fetches nothing; a changed activity fetches once, quietly', async () => {
    const fx = await open();
    await until(() => fx.calls('get_current_status'), (c) => c.length === 1, 'first poll');
    await until(() => summaries(fx), (n) => n === 1, 'mount fetch');
    await fx.page.clock.runFor(2000);
    await until(() => fx.calls('get_current_status'), (c) => c.length === 3, 'two more polls');
    assert.equal(await summaries(fx), 1);

    await fx.reply('get_current_status', { ok: status({ app_name: 'Slack', category: 'Communication' }) });
    await fx.reply('get_dashboard_summary', 'hold');
    await fx.page.clock.runFor(1000);
    await until(() => summaries(fx), (n) => n === 2, 'fetch after the change');
    assert.equal(await fx.page.getByTestId('refresh-spinning').count(), 0, 'a quiet fetch never spins');
    await fx.close();
  });

  test('five quick events make one status poll and one fetch, 250 ms after the last', async () => {
    const fx = await open();
    await until(() => summaries(fx), (n) => n === 1, 'mount fetch');
    for (let n = 0; n < 5; n++) {
      await fx.emit('activity-updated');
      await fx.page.clock.runFor(40);
    }
    const burstEnd = T0 + 200 - 40;
    await fx.page.clock.runFor(200);
    assert.equal(await summaries(fx), 1);
    await fx.page.clock.runFor(60);
    const fetched = await until(() => fx.calls('get_dashboard_summary'), (c) => c.length === 2, 'debounced fetch');
    assert.equal(fetched[1].at, burstEnd + 250);
    const polls = await fx.calls('get_current_status');
    assert.ok(polls.some((p) => p.at === burstEnd + 250), 'the status poll runs with the fetch');
    await fx.close();
  });

  test('today is fetched again every 5 s', async () => {
    const fx = await open();
    await until(() => summaries(fx), (n) => n === 1, 'mount fetch');
    await fx.page.clock.runFor(10_000);
    const calls = await until(() => fx.calls('get_dashboard_summary'), (c) => c.length === 3, 'two refetches');
    assert.deepEqual(calls.map((c) => c.at - T0), [0, 5000, 10_000]);
    await fx.close();
  });

  test('the refresh button spins while its fetch runs, on any tab', async () => {
    const fx = await open();
    await fx.page.getByTestId('nav-settings').click();
    await fx.reply('get_dashboard_summary', 'hold');
    await fx.page.getByTestId('refresh-button').click();
    await fx.page.getByTestId('refresh-spinning').waitFor();
    await fx.release('get_dashboard_summary', { ok: null });
    await fx.page.getByTestId('refresh-spinning').waitFor({ state: 'detached' });
    await fx.close();
  });
});

describe('device filter', () => {
  test('two devices: a list with all first; choosing one asks for that device', async () => {
    const fx = await open({
      width: 900,
      replies: { get_available_devices: { ok: [device('desk'), device('laptop', 'windows')] } },
    });
    const select = fx.page.getByTestId('device-select');
    await select.waitFor();
    const options = await select.locator('option').evaluateAll((os) => os.map((o) => [o.value, o.textContent]));
    assert.deepEqual(options, [
      ['all', 'All Devices (2)'],
      ['desk', 'desk (linux)'],
      ['laptop', 'laptop (windows)'],
    ]);
    await select.selectOption('laptop');
    const timeline = await until(
      () => fx.calls('get_day_timeline'),
      (c) => c.at(-1)?.args.deviceName === 'laptop',
      'timeline for the laptop',
    );
    const day = { startMs: T0 - 10 * 3600_000, endMs: T0 + 14 * 3600_000 - 1 };
    assert.deepEqual(timeline.at(-1).args, { ...day, limit: 4_294_967_295, deviceName: 'laptop' });
    const summaries = await fx.calls('get_dashboard_summary');
    assert.deepEqual(summaries.at(-1).args, { ...day, deviceName: 'laptop' });
    assert.deepEqual(summaries[0].args, { ...day, deviceName: null });
    await fx.close();
  });

  test('one device: a chip on wide windows only', async () => {
    const fx = await open({ width: 1280 });
    await fx.page.getByTestId('status').waitFor();
    const chip = fx.page.getByTestId('device-chip');
    assert.equal(await fx.page.getByTestId('device-select').count(), 0);
    assert.equal(await chip.isVisible(), true);
    assert.equal(await chip.getAttribute('title'), 'Current Device: desk (linux)');
    await fx.page.setViewportSize({ width: 900, height: 800 });
    assert.equal(await chip.isVisible(), false);
    await fx.close();
  });
});

describe('settings applied at start', () => {
  test('Vietnamese, dark, nord: the frame follows and nothing is sent back but the language', async () => {
    const fx = await open({
      replies: {
        get_settings: {
          ok: { idle_threshold_seconds: 30, autostart: false, language: 'vi', theme: 'dark', palette: 'nord' },
        },
      },
    });
    await fx.page.getByTestId('nav-dashboard').filter({ hasText: 'Tổng quan' }).waitFor();
    const root = await fx.page.evaluate(() => ({
      dark: document.documentElement.classList.contains('dark'),
      palette: document.documentElement.dataset.palette,
      scheme: document.documentElement.style.colorScheme,
      accent: getComputedStyle(document.documentElement).getPropertyValue('--theme-accent').trim(),
      stored: [localStorage.quorlane_language, localStorage.quorlane_theme, localStorage.quorlane_palette],
    }));
    assert.deepEqual(root, { dark: true, palette: 'nord', scheme: 'dark', accent: '#88c0d0', stored: ['vi', 'dark', 'nord'] });
    assert.equal(await fx.page.getByTestId('theme-button').getAttribute('title'), 'Giao diện tối');
    assert.equal(await fx.page.getByTestId('exit-button').textContent(), 'Thoát ứng dụng');
    const sent = (await fx.calls()).map((c) => c.command);
    assert.ok(sent.includes('save_language'));
    assert.ok(!sent.includes('save_theme') && !sent.includes('save_palette'));
    await fx.close();
  });

  test('the theme button cycles system, light, dark and tells the program each time', async () => {
    const fx = await open({
      replies: {
        get_settings: {
          ok: { idle_threshold_seconds: 30, autostart: false, language: 'en', theme: 'system', palette: 'gruvbox' },
        },
      },
      colorScheme: 'dark',
    });
    const button = fx.page.getByTestId('theme-button');
    await fx.page.locator('html.dark[data-palette="gruvbox"]').waitFor({ state: 'attached' });
    assert.equal(await button.getAttribute('title'), 'System Theme');
    await button.click();
    assert.equal(await button.getAttribute('title'), 'Light Theme');
    assert.equal(await fx.page.evaluate(() => document.documentElement.className), '');
    const light = await fx.page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--theme-bg').trim());
    assert.equal(light, '#fbf1c7');
    await button.click();
    assert.equal(await button.getAttribute('title'), 'Dark Theme');
    await button.click();
    assert.equal(await button.getAttribute('title'), 'System Theme');
    const themes = (await fx.calls('save_theme')).map((c) => c.args.theme);
    assert.deepEqual(themes, ['light', 'dark', 'system']);
    await fx.close();
  });
});

describe('frame', () => {
  test('the sidebar lists the eight views in order and marks the active one', async () => {
    const fx = await open({ width: 900 });
    const tabs = await fx.page.locator('[data-testid^="nav-"]').evaluateAll((bs) => bs.map((b) => b.dataset.testid));
    assert.deepEqual(tabs, [
      'nav-dashboard', 'nav-reports', 'nav-activity', 'nav-overview',
      'nav-profile', 'nav-methodology', 'nav-settings', 'nav-about',
    ]);
    await fx.page.getByTestId('nav-methodology').click();
    assert.equal(await fx.page.getByTestId('nav-methodology').getAttribute('aria-current'), 'page');
    await fx.page.getByTestId('view-methodology').waitFor({ state: 'attached' });
    await fx.close();
  });

  test('the footer shows the database path once known, with the full path as tooltip', async () => {
    const fx = await open({ replies: { get_platform_info: 'hold' } });
    const path = fx.page.getByTestId('footer-db-path');
    assert.equal(await path.textContent(), 'Quorlane/quorlane.db');
    const info = (await import('./support/fixture-transport.mjs')).defaultReplies().get_platform_info;
    await fx.release('get_platform_info', info);
    await path.filter({ hasText: '/home/ana/.local/share/Quorlane/quorlane.db' }).waitFor();
    assert.equal(await path.getAttribute('title'), '/home/ana/.local/share/Quorlane/quorlane.db');
    assert.match(await fx.page.getByTestId('footer').textContent(), /^Quorlane v2\.5\.5•100% Local SQLite \(WAL\)•0% CPU Hooks/);
    await fx.close();
  });

  test('letters, digits and spaces are drawn in the text font, emoji in the emoji font', async () => {
    const fx = await open();
    await fx.page.evaluate(() => {
      const probe = (id, text) => {
        const p = document.createElement('p');
        p.id = id;
        p.textContent = text;
        document.body.append(p);
      };
      probe('probe-text', 'Away / Idle 28h 35m 2025-03-04');
      probe('probe-emoji', '⚡💡');
    });
    const cdp = await fx.page.context().newCDPSession(fx.page);
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    const { root } = await cdp.send('DOM.getDocument');
    const fontsOf = async (selector) => {
      const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector });
      return (await cdp.send('CSS.getPlatformFontsForNode', { nodeId })).fonts.map((f) => f.familyName);
    };
    const textFonts = await fontsOf('#probe-text');
    assert.ok(textFonts.length > 0 && textFonts.every((f) => !/emoji/i.test(f)), textFonts.join(', '));
    assert.deepEqual(await fontsOf('#probe-emoji'), ['Noto Color Emoji']);
    await fx.close();
  });

  test('exit asks the program at once', async () => {
    const fx = await open();
    await fx.page.getByTestId('exit-button').click();
    await until(() => fx.calls('exit_app'), (c) => c.length === 1, 'exit_app');
    await fx.close();
  });
});

describe('company card and links', () => {
  for (const [name, card, shown] of [
    ['a card with a web site replaces the default', { name: 'Acme', logo_url: '', website_url: 'https://acme.test' }, 'Acme'],
    ['a card without a web site is ignored whole', { name: 'Acme', logo_url: '/x.png', website_url: '' }, 'Morlith'],
  ]) {
    test(name, async () => {
      const fx = await open({ replies: { get_company_info: { ok: card } } });
      await until(() => fx.calls('get_company_info'), (c) => c.length === 1, 'company info');
      await fx.page.getByTestId('company-name').filter({ hasText: shown }).waitFor();
      await fx.page.getByTestId('company-card').click();
      const opened = await until(() => fx.calls('plugin:opener|open_url'), (c) => c.length === 1, 'opener');
      assert.deepEqual(opened[0].args, { url: card.website_url || 'https://www.morlith.com' });
      await fx.close();
    });
  }

  test('when the opener fails the address goes to a new window, never this one', async () => {
    const fx = await open({ replies: { 'plugin:opener|open_url': { err: 'opener refused' } } });
    await fx.page.getByTestId('product-mark').click();
    const opened = await until(() => fx.opened(), (o) => o.length === 1, 'fallback window');
    assert.equal(opened[0].target, '_blank');
    assert.match(opened[0].url, /^https:\/\//);
    assert.equal(new URL(fx.page.url()).host, new URL(fixture.url()).host);
    await fx.close();
  });
});
