// The overview and profile views in chromium with a fixture program inside the page, on the
// page's own stopped clock: every figure of the dossier, the persona in both languages, empty
// and failed loads, the picture export (a real PNG download, measured), the profile form with its
// avatar fitting, daily target, save notice timing and failures.
// Needs QUORLANE_FRONTEND and QUORLANE_PAGE_DIST (the built page).
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { describe, test } from 'node:test';
import { until } from './support/browser.mjs';
import { fixtureBrowser } from './support/fixture-session.mjs';
import { emptyOverview, lifetimeOverview, userProfile } from './support/overview-data.mjs';

const fixture = fixtureBrowser();

async function openTab(tab, { replies = {}, language = 'en', ...options } = {}) {
  const settings = { idle_threshold_seconds: 30, autostart: false, language, theme: 'light', palette: 'default' };
  const fx = await fixture.open({
    ...options,
    replies: {
      get_settings: { ok: settings },
      get_lifetime_overview: { ok: lifetimeOverview() },
      get_profile: { ok: userProfile() },
      save_profile: { ok: null },
      ...replies,
    },
  });
  await fx.page.getByTestId(`nav-${tab}`).click();
  return fx;
}

const text = (page, id) => page.getByTestId(id).first().textContent();

// PNG width and height from its header.
function pngSize(bytes) {
  assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG');
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

describe('overview', () => {
  test('shows every figure of the dossier, stored text as text', async () => {
    const fx = await openTab('overview', { width: 1280 });
    const { page } = fx;
    await page.getByTestId('dossier').waitFor();
    const expected = {
      'identity-name': 'Ann   Lee',
      'persona-title': 'The Deep Architect',
      'identity-role': 'Senior Software Engineer • Morlith',
      'identity-bio': '“Deep focus creates <i>masterpieces</i>”',
      'persona-description': 'Relentlessly dedicated to building, coding, and solving complex problems.',
      'figure-active-value': '314h 15m',
      'figure-days-value': '92',
      'figure-streak-value': '3h 11m',
      'figure-peak-value': '2025-04-17',
      'golden-hours-value': '09:00 – 11:00',
      'peak-weekday-value': 'Wednesday',
      'deep-work-ratio-value': '46%',
      'daily-velocity-value': '3h 24m',
    };
    for (const [id, value] of Object.entries(expected)) assert.equal(await text(page, id), value, id);
    assert.match(await text(page, 'figure-active'), /92 active days/);
    assert.match(await text(page, 'figure-peak'), /10h 35m/);
    assert.equal(await page.getByTestId('identity-persona-icon').textContent(), '⚡');

    const spectrum = await page.getByTestId('spectrum-count').allTextContents();
    assert.deepEqual(spectrum, ['31 days (34%)', '12 days (13%)', '9 days (10%)', '11 days (12%)', '4 days (4%)', '17 days (18%)']);

    const apps = await page.getByTestId('lifetime-app-name').allTextContents();
    assert.equal(apps.length, 5);
    assert.equal(apps[4], '<b>Figma</b> desktop with a very long name that must be cut to fit');
    assert.equal(await page.getByTestId('lifetime-app-name').nth(4).getAttribute('title'), apps[4]);
    const sites = await page.getByTestId('lifetime-site').allTextContents();
    assert.equal(sites.length, 5);
    assert.match(sites[0], /^#1github\.com33h 20m · 39\.9%$/);
    assert.equal(await page.locator('#root b, #root i').count(), 0, 'stored text is never markup');
    assert.deepEqual(fx.errors, []);
    await fx.close();
  });

  test('in Vietnamese the persona switches, the chip, "Top 5" and the weekday stay', async () => {
    const fx = await openTab('overview', { language: 'vi', width: 900 });
    const { page } = fx;
    await page.getByTestId('persona-title').filter({ hasText: 'Kiến Trúc Sư Chiều Sâu' }).waitFor();
    assert.equal(await text(page, 'persona-description'), 'Dành phần lớn thời gian cho sáng tạo, lập trình và giải quyết bài toán cốt lõi.');
    assert.equal(await text(page, 'peak-weekday-value'), 'Wednesday');
    assert.match(await page.getByTestId('overview').textContent(), /Lifetime Dossier/);
    assert.match(await text(page, 'lifetime-apps'), /Top 5/);
    assert.equal(await text(page, 'export-button'), 'Xuất thành ảnh');
    await fx.close();
  });

  test('an empty record: the first persona, a dash for hours and weekday, empty lists, no picture', async () => {
    const fx = await openTab('overview', {
      replies: { get_lifetime_overview: { ok: emptyOverview() }, get_profile: { ok: userProfile({ name: '', role: '', company: '', bio: '' }) } },
    });
    const { page } = fx;
    await page.getByTestId('dossier').waitFor();
    assert.equal(await text(page, 'persona-title'), 'The Modern Explorer');
    assert.equal(await text(page, 'persona-description'), 'Beginning their focus journey with mindful digital tracking.');
    assert.equal(await text(page, 'identity-name'), 'Quorlane Explorer');
    assert.equal(await text(page, 'identity-role'), 'Quorlane Member');
    assert.equal(await page.getByTestId('identity-bio').count(), 0);
    assert.equal(await text(page, 'golden-hours-value'), '—');
    assert.equal(await text(page, 'peak-weekday-value'), '—');
    assert.equal(await page.getByTestId('export-button').isDisabled(), true);
    assert.equal(await text(page, 'figure-peak-value'), '—');
    assert.equal(await text(page, 'figure-active-value'), '0m');
    assert.deepEqual(await page.getByTestId('spectrum-count').allTextContents(), Array(6).fill('0 days (0%)'));
    assert.equal(await page.getByTestId('lifetime-app').count(), 0);
    assert.equal(await text(page, 'lifetime-websites-empty'), 'No activity recorded for this period');
    await fx.close();
  });

  test('under a minute reads 0m in the dossier form and seconds in the streak', async () => {
    const fx = await openTab('overview', {
      replies: { get_lifetime_overview: { ok: lifetimeOverview({ total_active_seconds: 45, all_time_longest_streak_seconds: 45 }) } },
    });
    await fx.page.getByTestId('dossier').waitFor();
    assert.equal(await text(fx.page, 'figure-active-value'), '0m');
    assert.equal(await text(fx.page, 'figure-streak-value'), '45s');
    await fx.close();
  });

  test('a failed load leaves the no-data line', async () => {
    for (const failing of ['get_lifetime_overview', 'get_profile']) {
      const fx = await openTab('overview', { replies: { [failing]: { err: 'database is locked' } } });
      await until(() => fx.calls(failing), (c) => c.length >= 1, failing);
      assert.equal(await text(fx.page, 'overview-loading'), 'No data...', failing);
      assert.equal(await fx.page.getByTestId('dossier').count(), 0, failing);
      await fx.close();
    }
  });

  test('the avatar replaces the persona icon, named by the profile', async () => {
    const avatar = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
    const fx = await openTab('overview', { replies: { get_profile: { ok: userProfile({ avatar_base64: avatar }) } } });
    const img = fx.page.getByTestId('identity-avatar');
    await img.waitFor();
    assert.equal(await img.getAttribute('alt'), 'Ann   Lee');
    assert.equal(await fx.page.getByTestId('identity-persona-icon').count(), 0);
    await fx.close();
  });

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
      await until(async () => {
        await page.clock.runFor(50);
        return file;
      }, Boolean, 'download');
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

  test('names the picture "Overview" for an empty name, nothing for blanks', async () => {
    for (const [name, file] of [['', 'Quorlane_Infographic_Overview.png'], ['   ', 'Quorlane_Infographic_.png']]) {
      const fx = await openTab('overview', { replies: { get_profile: { ok: userProfile({ name }) } } });
      await fx.page.getByTestId('dossier').waitFor();
      const download = fx.page.waitForEvent('download');
      await fx.page.getByTestId('export-button').click();
      let got;
      download.then((d) => (got = d));
      await until(async () => {
        await fx.page.clock.runFor(50);
        return got;
      }, Boolean, 'download');
      assert.equal(got.suggestedFilename(), file);
      await fx.close();
    }
  });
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

  test('loads the profile, sends the edits exactly, shows the notice for 3 s', async () => {
    const fx = await openTab('profile', { replies: { save_profile: 'hold' } });
    const { page } = fx;
    await page.getByTestId('profile-name').waitFor();
    assert.equal(await page.getByTestId('profile-name').inputValue(), 'Ann   Lee');
    assert.equal(await text(page, 'target-chip'), '6 hours / day');
    assert.equal(await page.getByTestId('target-slider').inputValue(), '6');
    assert.equal(await page.getByTestId('avatar-remove').count(), 0);

    await page.getByTestId('profile-name').fill('  Bình  Trần ');
    await page.getByTestId('profile-company').fill('');
    await page.getByTestId('target-slider').fill('7.5');
    assert.equal(await text(page, 'target-chip'), '7.5 hours / day');
    await page.getByTestId('profile-save').click();
    await until(() => fx.calls('save_profile'), (c) => c.length === 1, 'save');
    const save = page.getByTestId('profile-save');
    assert.equal(await save.isDisabled(), true);
    assert.equal(await save.textContent(), 'Saving...');
    assert.deepEqual((await fx.calls('save_profile'))[0].args, {
      profile: {
        name: '  Bình  Trần ',
        role: 'Senior Software Engineer',
        company: '',
        bio: 'Deep focus creates <i>masterpieces</i>',
        avatar_base64: '',
        daily_target_hours: 7.5,
      },
    });
    await fx.release('save_profile', { ok: null });
    await page.getByTestId('profile-saved').waitFor();
    assert.equal(await save.isDisabled(), false);
    await page.clock.runFor(2999);
    assert.equal(await page.getByTestId('profile-saved').count(), 1);
    await page.clock.runFor(1);
    await page.getByTestId('profile-saved').waitFor({ state: 'detached' });
    assert.equal(await page.getByTestId('profile-name').inputValue(), '  Bình  Trần ', 'the form keeps what was sent');
    await fx.close();
  });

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

  test('a failed read keeps the initial form; a failed save shows no notice and keeps the edits', async () => {
    const fx = await openTab('profile', {
      replies: { get_profile: { err: 'database is locked' }, save_profile: { err: 'disk I/O error' } },
    });
    const { page } = fx;
    await page.getByTestId('profile-name').waitFor();
    assert.equal(await page.getByTestId('profile-name').inputValue(), '');
    assert.equal(await text(page, 'target-chip'), '8 hours / day');
    await page.getByTestId('profile-role').fill('Designer');
    await page.getByTestId('profile-save').click();
    await until(() => fx.calls('save_profile'), (c) => c.length === 1, 'save');
    await page.getByTestId('profile-save').filter({ hasText: 'Save Profile' }).waitFor();
    assert.equal(await page.getByTestId('profile-saved').count(), 0);
    assert.equal(await page.getByTestId('profile-role').inputValue(), 'Designer');
    await fx.close();
  });

  test('the overview button opens the overview', async () => {
    const fx = await openTab('profile', { language: 'vi' });
    await fx.page.getByTestId('view-overview').filter({ hasText: 'Xem tổng quan' }).click();
    await fx.page.getByTestId('dossier').waitFor();
    assert.equal(await fx.page.getByTestId('nav-overview').getAttribute('aria-current'), 'page');
    await fx.close();
  });
});
