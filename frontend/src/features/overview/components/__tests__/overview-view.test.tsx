// @vitest-environment jsdom
// The overview over the fake program: every figure of the dossier, the persona in both languages,
// empty and failed loads, the avatar, and the picture's file name.
import { act, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { makeEmptyOverview, makeOverview, makeProfile } from '@/testing/data-generators';
import type { Reply } from '@/testing/fake-ipc';
import { renderedCopy, stubPictureCanvas } from '@/testing/picture-canvas';
import { openView, renderPage, resetPage, settle, storedSettings } from '@/testing/render-page';

vi.mock('@/lib/ipc', () => import('@/testing/fake-ipc').then((m) => m.ipcStandIn));
const renderer = vi.hoisted(() => ({ toSvg: vi.fn() }));
vi.mock('html-to-image', () => renderer);

afterEach(resetPage);

const t0 = Date.UTC(2026, 0, 5, 9, 0, 0);

async function overview(replies: Record<string, Reply> = {}, language = 'en') {
  const { fake } = await renderPage({
    nowMs: t0,
    replies: {
      get_settings: storedSettings(language),
      get_lifetime_overview: { ok: makeOverview() },
      get_profile: { ok: makeProfile() },
      ...replies,
    },
  });
  await openView('overview');
  return fake;
}

const text = (id: string) => screen.getAllByTestId(id)[0].textContent;
const texts = (id: string) => screen.queryAllByTestId(id).map((e) => e.textContent);

describe('overview', () => {
  it('shows every figure of the dossier, stored text as text', async () => {
    await overview();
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
    for (const [id, value] of Object.entries(expected)) expect(text(id), id).toBe(value);
    expect(text('figure-active')).toMatch(/92 active days/);
    expect(text('figure-peak')).toMatch(/10h 35m/);
    expect(text('identity-persona-icon')).toBe('⚡');
    expect(texts('spectrum-count')).toEqual([
      '31 days (34%)',
      '12 days (13%)',
      '9 days (10%)',
      '11 days (12%)',
      '4 days (4%)',
      '17 days (18%)',
    ]);
    const apps = texts('lifetime-app-name');
    expect(apps).toHaveLength(5);
    expect(apps[4]).toBe('<b>Figma</b> desktop with a very long name that must be cut to fit');
    expect(screen.getAllByTestId('lifetime-app-name')[4].getAttribute('title')).toBe(apps[4]);
    const sites = texts('lifetime-site');
    expect(sites).toHaveLength(5);
    expect(sites[0]).toMatch(/^#1github\.com33h 20m · 39\.9%$/);
    expect(document.querySelectorAll('b, i'), 'stored text is never markup').toHaveLength(0);
  });

  it('in Vietnamese the persona switches, the chip, "Top 5" and the weekday stay', async () => {
    await overview({}, 'vi');
    expect(text('persona-title')).toBe('Kiến Trúc Sư Chiều Sâu');
    expect(text('persona-description')).toBe(
      'Dành phần lớn thời gian cho sáng tạo, lập trình và giải quyết bài toán cốt lõi.',
    );
    expect(text('peak-weekday-value')).toBe('Wednesday');
    expect(text('overview')).toMatch(/Lifetime Dossier/);
    expect(text('lifetime-apps')).toMatch(/Top 5/);
    expect(text('export-button')).toBe('Xuất thành ảnh');
  });

  it('an empty record: the first persona, a dash for hours and weekday, empty lists, no picture', async () => {
    await overview({
      get_lifetime_overview: { ok: makeEmptyOverview() },
      get_profile: { ok: makeProfile({ name: '', role: '', company: '', bio: '' }) },
    });
    expect(text('persona-title')).toBe('The Modern Explorer');
    expect(text('persona-description')).toBe('Beginning their focus journey with mindful digital tracking.');
    expect(text('identity-name')).toBe('Quorlane Explorer');
    expect(text('identity-role')).toBe('Quorlane Member');
    expect(screen.queryByTestId('identity-bio')).toBeNull();
    expect(text('golden-hours-value')).toBe('—');
    expect(text('peak-weekday-value')).toBe('—');
    expect((screen.getByTestId('export-button') as HTMLButtonElement).disabled).toBe(true);
    expect(text('figure-peak-value')).toBe('—');
    expect(text('figure-active-value')).toBe('0m');
    expect(texts('spectrum-count')).toEqual(Array(6).fill('0 days (0%)'));
    expect(screen.queryAllByTestId('lifetime-app')).toHaveLength(0);
    expect(text('lifetime-websites-empty')).toBe('No activity recorded for this period');
  });

  it('under a minute reads 0m in the dossier form and seconds in the streak', async () => {
    await overview({
      get_lifetime_overview: { ok: makeOverview({ total_active_seconds: 45, all_time_longest_streak_seconds: 45 }) },
    });
    expect(text('figure-active-value')).toBe('0m');
    expect(text('figure-streak-value')).toBe('45s');
  });

  it.each(['get_lifetime_overview', 'get_profile'])('a failed %s leaves the no-data line', async (failing) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const fake = await overview({ [failing]: { err: 'database is locked' } });
    expect(fake.callsOf(failing).length).toBeGreaterThanOrEqual(1);
    expect(text('overview-loading')).toBe('No data...');
    expect(screen.queryByTestId('dossier')).toBeNull();
  });

  it('the avatar replaces the persona icon, named by the profile', async () => {
    const avatar =
      'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
    await overview({ get_profile: { ok: makeProfile({ avatar_base64: avatar }) } });
    expect(screen.getByTestId('identity-avatar').getAttribute('alt')).toBe('Ann   Lee');
    expect(screen.queryByTestId('identity-persona-icon')).toBeNull();
  });

  it.each([
    { name: 'empty', record: makeEmptyOverview(), hours: '—', weekday: '—', exportable: false },
    { name: 'recorded', record: makeOverview(), hours: null, weekday: null, exportable: true },
  ])('$name: golden hours, busiest weekday and the picture export', async ({ record, hours, weekday, exportable }) => {
    await overview({ get_lifetime_overview: { ok: record } });
    if (hours) expect(text('golden-hours-value')).toBe(hours);
    else expect(text('golden-hours-value')).toMatch(/^\d\d:00 – \d\d:00$/);
    if (weekday) expect(text('peak-weekday-value')).toBe(weekday);
    else expect(text('peak-weekday-value')).not.toBe('—');
    expect((screen.getByTestId('export-button') as HTMLButtonElement).disabled).toBe(!exportable);
  });

  it.each([
    ['', 'Quorlane_Infographic_Overview.png'],
    ['   ', 'Quorlane_Infographic_.png'],
  ])('names the picture for the name %j %s', async (name, file) => {
    const saved: string[] = [];
    stubPictureCanvas();
    renderer.toSvg.mockResolvedValue(renderedCopy);
    vi.stubGlobal('URL', Object.assign(URL, { createObjectURL: () => 'blob:picture', revokeObjectURL: () => {} }));
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      saved.push(this.download);
    });
    await overview({ get_profile: { ok: makeProfile({ name }) } });
    act(() => screen.getByTestId('export-button').click());
    await settle();
    expect(saved).toEqual([file]);
  });
});
