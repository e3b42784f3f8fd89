// The page's frame in chromium with a fixture program inside the page, where it needs the real
// stylesheet and fonts: the device chip by window width, the theme and palette applied at start
// and by the theme button, the fonts text and emoji are drawn in.
// Needs QUORLANE_FRONTEND and QUORLANE_PAGE_DIST (the built page).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { fixtureBrowser } from './support/fixture-session.mjs';
import { scaled } from './support/timing.mjs';

const fixture = fixtureBrowser();

async function open(options) {
  return fixture.open(options);
}

describe('device filter', () => {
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
    // A node has fonts once it has been laid out, which a busy machine may not have done yet.
    const fontsOf = async (selector) => {
      const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector });
      const deadline = Date.now() + scaled(5_000);
      for (;;) {
        const fonts = (await cdp.send('CSS.getPlatformFontsForNode', { nodeId })).fonts.map((f) => f.familyName);
        if (fonts.length > 0 || Date.now() > deadline) return fonts;
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    };
    const textFonts = await fontsOf('#probe-text');
    assert.ok(textFonts.length > 0 && textFonts.every((f) => !/emoji/i.test(f)), textFonts.join(', '));
    assert.deepEqual(await fontsOf('#probe-emoji'), ['Noto Color Emoji']);
    await fx.close();
  });
});
