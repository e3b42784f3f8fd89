// The overview and profile views in chromium with a fixture program inside the page, on the
// page's own stopped clock, where real pictures are drawn: the dossier exported as a PNG (a real
// download, measured) and the profile's avatar fitted and re-encoded.
// Needs QUORLANE_FRONTEND and QUORLANE_PAGE_DIST (the built page).
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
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

describe('overview', () => {
  for (const { width, colorScheme } of [{ width: 1280, colorScheme: 'light' }, { width: 900, colorScheme: 'dark' }]) {
    test(`exports the dossier as a PNG four times its padded size (${width} px)`, async () => {
      const fx = await openTab('overview', { width, colorScheme });
      const { page } = fx;
      const dossier = page.getByTestId('dossier');
      await dossier.waitFor();
      const size = await dossier.evaluate((el) => ({ w: el.scrollWidth, h: el.scrollHeight }));
      // The page time at which the picture was handed over; the notice runs from then.
      await page.evaluate(() =>
        document.addEventListener('click', (e) => e.target.download && (window.__savedAt = Date.now()), true),
      );
      const button = page.getByTestId('export-button');
      const download = page.waitForEvent('download');
      await button.click();
      assert.equal(await button.isDisabled(), true);
      assert.equal(await button.textContent(), 'Exporting...');
      let file;
      download.then((d) => (file = d));
      // Drawing the picture at four times its size takes seconds of the page's time while the
      // other suites run beside it: as long as any other wait for the browser.
      await until(async () => {
        await page.clock.runFor(50);
        return file;
      }, Boolean, 'download', 30_000);
      assert.equal(file.suggestedFilename(), 'Quorlane_Infographic_Ann_Lee.png');
      const bytes = await readFile(await file.path());
      assert.deepEqual(pngSize(bytes), { width: 4 * (size.w + 48), height: 4 * (size.h + 48) });

      await page.getByTestId('export-button').filter({ hasText: 'Image saved!' }).waitFor();
      assert.equal(await button.isDisabled(), false);
      const [savedAt, now] = await page.evaluate(() => [window.__savedAt, Date.now()]);
      await page.clock.runFor(savedAt + 2999 - now);
      assert.equal(await button.textContent(), 'Image saved!');
      await page.clock.runFor(1);
      await page.getByTestId('export-button').filter({ hasText: 'Export Infographic' }).waitFor();
      assert.deepEqual(fx.errors, []);
      await fx.close();
    });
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
