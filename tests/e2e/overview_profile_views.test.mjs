// The overview and profile views in chromium with a fixture program inside the page, on the
// page's own stopped clock, where real pictures are drawn: the dossier exported as a PNG (handed
// to the program as its bytes, measured, and compared with the page's own drawing of it in both
// languages and themes) and the profile's avatar fitted and re-encoded.
// Needs QUORLANE_FRONTEND and QUORLANE_PAGE_DIST (the built page).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { until } from './support/browser.mjs';
import { fixtureBrowser } from './support/fixture-session.mjs';
import { makeOverview, makeProfile } from './support/fixtures.mjs';

const fixture = fixtureBrowser();

async function openTab(tab, { replies = {}, language = 'en', ...options } = {}) {
  const settings = { idle_threshold_seconds: 30, autostart: false, language, theme: 'light', palette: 'default' };
  const fx = await fixture.open({
    ...options,
    replies: {
      get_settings: { ok: settings },
      get_lifetime_overview: { ok: makeOverview() },
      get_profile: { ok: makeProfile() },
      save_profile: { ok: null },
      ...replies,
    },
  });
  await fx.page.getByTestId(`nav-${tab}`).click();
  return fx;
}

// PNG width and height from its header.
function pngSize(bytes) {
  assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG');
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

// Runs the page's clock until the page has handed the picture to the program to save, and
// returns what it handed over: the file's name, its bytes and the page time of the call. Drawing
// the picture at four times its size takes seconds of the page's time while the other suites run
// beside it: as long as any other wait for the browser.
async function handedOver(fx) {
  await until(async () => {
    await fx.page.clock.runFor(50);
    return fx.page.evaluate(() => window.__fixture.calls.some((call) => call.command === 'save_file'));
  }, Boolean, 'the picture handed over', 30_000);
  const [call] = await fx.calls('save_file');
  return { name: call.saveAs, bytes: Buffer.from(call.args.base64, 'base64'), at: call.at };
}

describe('overview', () => {
  for (const { width, colorScheme } of [{ width: 1280, colorScheme: 'light' }, { width: 900, colorScheme: 'dark' }]) {
    test(`exports the dossier as a PNG four times its padded size (${width} px)`, async () => {
      const fx = await openTab('overview', { width, colorScheme });
      const { page } = fx;
      const dossier = page.getByTestId('dossier');
      await dossier.waitFor();
      const size = await dossier.evaluate((el) => ({ w: el.scrollWidth, h: el.scrollHeight }));
      const button = page.getByTestId('export-button');
      // Each state the button takes: a busy machine may run the whole export between the click
      // and a look at the button.
      await button.evaluate((el) => {
        window.__buttonStates = [];
        const note = () => window.__buttonStates.push({ disabled: el.disabled, text: el.textContent });
        new MutationObserver(note).observe(el, { attributes: true, childList: true, subtree: true, characterData: true });
      });
      await button.click();
      const file = await handedOver(fx);
      const states = await page.evaluate(() => window.__buttonStates);
      assert.ok(
        states.some((state) => state.disabled && state.text === 'Exporting...'),
        `never busy while exporting: ${JSON.stringify(states)}`,
      );
      assert.equal(file.name, 'Quorlane_Infographic_Ann_Lee.png');
      assert.deepEqual(pngSize(file.bytes), { width: 4 * (size.w + 48), height: 4 * (size.h + 48) });

      await page.getByTestId('export-button').filter({ hasText: 'Image saved!' }).waitFor();
      assert.equal(await button.isDisabled(), false);
      // The notice runs from the page time at which the picture was handed over.
      const now = await page.evaluate(() => Date.now());
      await page.clock.runFor(file.at + 2999 - now);
      assert.equal(await button.textContent(), 'Image saved!');
      await page.clock.runFor(1);
      await page.getByTestId('export-button').filter({ hasText: 'Export Infographic' }).waitFor();
      assert.deepEqual(fx.errors, []);
      await fx.close();
    });
  }
});

// Runs in the page: the picture (four times the padded size) drawn back at one pixel per CSS
// pixel against the page's own screenshot of the dossier. Returns the share of 8 x 8 tiles whose
// mean colours differ by more than 24 of 255 (the same text drawn a little softer keeps its tile's
// mean; text laid out otherwise moves whole words), and the rounded boxes whose outer corner pixel
// differs between the two (a square corner behind a rounded card).
async function compareWithPage([pictureUrl, pageUrl, padding]) {
  const load = (url) => new Promise((done, fail) => Object.assign(new Image(), { onload() { done(this); }, onerror: fail, src: url }));
  const [picture, shot] = await Promise.all([load(pictureUrl), load(pageUrl)]);
  const { width, height } = shot;
  const pixels = (draw) => {
    const canvas = Object.assign(document.createElement('canvas'), { width, height });
    const context = canvas.getContext('2d');
    draw(context);
    return context.getImageData(0, 0, width, height).data;
  };
  const scale = picture.width / (width + 2 * padding);
  const drawn = pixels((c) => c.drawImage(picture, padding * scale, padding * scale, width * scale, height * scale, 0, 0, width, height));
  const seen = pixels((c) => c.drawImage(shot, 0, 0));
  const tile = 8;
  let tiles = 0;
  let moved = 0;
  for (let y = 0; y + tile <= height; y += tile) {
    for (let x = 0; x + tile <= width; x += tile) {
      const sums = [0, 0, 0];
      for (let dy = 0; dy < tile; dy++) {
        for (let dx = 0; dx < tile; dx++) {
          const i = ((y + dy) * width + x + dx) * 4;
          for (let c = 0; c < 3; c++) sums[c] += drawn[i + c] - seen[i + c];
        }
      }
      tiles += 1;
      if (sums.some((sum) => Math.abs(sum) / (tile * tile) > 24)) moved += 1;
    }
  }
  const area = document.querySelector('[data-testid="dossier"]').getBoundingClientRect();
  const corners = [];
  for (const box of document.querySelectorAll('[data-testid="dossier"] *')) {
    const r = box.getBoundingClientRect();
    if (Math.min(parseFloat(getComputedStyle(box).borderTopLeftRadius), r.width / 2, r.height / 2) < 6) continue;
    for (const [x, y] of [[r.left + 1, r.top + 1], [r.right - 2, r.top + 1], [r.left + 1, r.bottom - 2], [r.right - 2, r.bottom - 2]]) {
      const i = (Math.floor(y - area.top) * width + Math.floor(x - area.left)) * 4;
      const off = [0, 1, 2].reduce((sum, c) => sum + Math.abs(drawn[i + c] - seen[i + c]), 0);
      if (off > 36) corners.push(`${box.className.split(' ').slice(0, 3).join(' ')} at ${Math.round(x - area.left)},${Math.round(y - area.top)}`);
    }
  }
  return { moved: moved / tiles, corners: [...new Set(corners)] };
}

describe('the picture laid out as the page', () => {
  for (const language of ['en', 'vi']) {
    for (const colorScheme of ['light', 'dark']) {
      test(`${language}, ${colorScheme}`, async () => {
        // High enough that the whole dossier shows on the page.
        const fx = await openTab('overview', { width: 1280, height: 1500, colorScheme, language });
        const { page } = fx;
        const dossier = page.getByTestId('dossier');
        await dossier.waitFor();
        assert.ok(await dossier.evaluate((el) => el.getBoundingClientRect().bottom <= el.closest('main').getBoundingClientRect().bottom));
        const shot = await dossier.screenshot({ animations: 'disabled' });
        await page.getByTestId('export-button').click();
        const picture = (await handedOver(fx)).bytes;
        const url = (bytes) => `data:image/png;base64,${bytes.toString('base64')}`;
        const { moved, corners } = await page.evaluate(compareWithPage, [url(picture), url(shot), 24]);
        assert.ok(moved < 0.005, `${(moved * 100).toFixed(1)} % of the picture differs from the page`);
        assert.deepEqual(corners, []);
        await fx.close();
      });
    }
  }
});

describe('profile', () => {
  async function pngOfSize(page, width, height) {
    const base64 = await page.evaluate(([w, h]) => {
      const canvas = document.createElement('canvas');
      canvas.width = w;
      canvas.height = h;
      const context = canvas.getContext('2d');
      context.fillStyle = '#3b82f6';
      context.fillRect(0, 0, w, h);
      return canvas.toDataURL('image/png').split(',')[1];
    }, [width, height]);
    return { name: `photo-${width}x${height}.png`, mimeType: 'image/png', buffer: Buffer.from(base64, 'base64') };
  }

  async function avatarSize(page) {
    return page.getByTestId('avatar-image').evaluate(async (img) => {
      await img.decode();
      return { src: img.src.slice(0, 23), width: img.naturalWidth, height: img.naturalHeight };
    });
  }

  test('fits each chosen picture and re-encodes it as JPEG', async () => {
    const fx = await openTab('profile');
    const { page } = fx;
    await page.getByTestId('profile-name').waitFor();
    for (const [w, h, fw, fh] of [[4000, 3000, 256, 192], [100, 400, 64, 256], [200, 150, 200, 150]]) {
      await page.getByTestId('avatar-input').setInputFiles(await pngOfSize(page, w, h));
      await until(async () => (await page.getByTestId('avatar-image').count()) && avatarSize(page), (s) => s && s.width === fw, `${w}x${h}`);
      assert.deepEqual(await avatarSize(page), { src: 'data:image/jpeg;base64,', width: fw, height: fh });
    }
    await page.getByTestId('profile-save').click();
    await until(() => fx.calls('save_profile'), (c) => c.length === 1, 'save');
    assert.match((await fx.calls('save_profile'))[0].args.profile.avatar_base64, /^data:image\/jpeg;base64,/);
    await fx.close();
  });

  test('a file that is not a picture changes nothing and says so; remove empties the avatar', async () => {
    const fx = await openTab('profile');
    const { page } = fx;
    await page.getByTestId('profile-name').waitFor();
    await page.getByTestId('avatar-input').setInputFiles(await pngOfSize(page, 300, 300));
    await page.getByTestId('avatar-image').waitFor();
    const before = await page.getByTestId('avatar-image').getAttribute('src');

    await page.getByTestId('avatar-input').setInputFiles({ name: 'notes.png', mimeType: 'image/png', buffer: Buffer.from('not a picture') });
    await page.getByTestId('avatar-error').waitFor();
    assert.equal(await page.getByTestId('avatar-image').getAttribute('src'), before);

    await page.getByTestId('avatar-remove').click();
    await page.getByTestId('avatar-placeholder').waitFor();
    assert.equal(await page.getByTestId('avatar-input').evaluate((input) => input.value), '');
    await page.getByTestId('profile-save').click();
    await until(() => fx.calls('save_profile'), (c) => c.length === 1, 'save');
    assert.equal((await fx.calls('save_profile'))[0].args.profile.avatar_base64, '');
    assert.deepEqual(fx.errors, []);
    await fx.close();
  });
});
