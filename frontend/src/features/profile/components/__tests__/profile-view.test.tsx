// @vitest-environment jsdom
// The profile form over the fake program: the loaded profile, the edits sent exactly, the save
// notice's 3 s, failed reads and saves, and the way to the overview.
import { act, fireEvent, screen } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import { makeOverview, makeProfile } from '@/testing/data-generators';
import type { Reply } from '@/testing/fake-ipc';
import { openView, renderPage, resetPage, settle, storedSettings } from '@/testing/render-page';

vi.mock('@/lib/ipc', () => import('@/testing/fake-ipc').then((m) => m.ipcStandIn));

afterEach(resetPage);

const t0 = Date.UTC(2026, 0, 5, 9, 0, 0);

async function profile(replies: Record<string, Reply> = {}, language = 'en') {
  const { fake } = await renderPage({
    nowMs: t0,
    replies: {
      get_settings: storedSettings(language),
      get_lifetime_overview: { ok: makeOverview() },
      get_profile: { ok: makeProfile() },
      save_profile: { ok: null },
      ...replies,
    },
  });
  await openView('profile');
  return fake;
}

const field = (id: string) => screen.getByTestId(id) as HTMLInputElement;
const text = (id: string) => screen.getByTestId(id).textContent;

async function fill(id: string, value: string) {
  fireEvent.change(field(id), { target: { value } });
  await settle();
}

it('loads the profile, sends the edits exactly, shows the notice for 3 s', async () => {
  const fake = await profile({ save_profile: 'hold' });
  expect(field('profile-name').value).toBe('Ann   Lee');
  expect(text('target-chip')).toBe('6 hours / day');
  expect(field('target-slider').value).toBe('6');
  expect(screen.queryByTestId('avatar-remove')).toBeNull();

  await fill('profile-name', '  Bình  Trần ');
  await fill('profile-company', '');
  await fill('target-slider', '7.5');
  expect(text('target-chip')).toBe('7.5 hours / day');
  act(() => screen.getByTestId('profile-save').click());
  await settle();
  expect(fake.callsOf('save_profile')).toHaveLength(1);
  const save = screen.getByTestId('profile-save') as HTMLButtonElement;
  expect(save.disabled).toBe(true);
  expect(save.textContent).toBe('Saving...');
  expect(fake.callsOf('save_profile')[0].args).toEqual({
    profile: {
      name: '  Bình  Trần ',
      role: 'Senior Software Engineer',
      company: '',
      bio: 'Deep focus creates <i>masterpieces</i>',
      avatar_base64: '',
      daily_target_hours: 7.5,
    },
  });
  await act(async () => fake.release('save_profile', { ok: null }));
  expect(screen.queryByTestId('profile-saved')).not.toBeNull();
  expect(save.disabled).toBe(false);
  await settle(2999);
  expect(screen.queryByTestId('profile-saved')).not.toBeNull();
  await settle(1);
  expect(screen.queryByTestId('profile-saved')).toBeNull();
  expect(field('profile-name').value, 'the form keeps what was sent').toBe('  Bình  Trần ');
});

it('a failed read keeps the initial form; a failed save shows no notice and keeps the edits', async () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  const fake = await profile({ get_profile: { err: 'database is locked' }, save_profile: { err: 'disk I/O error' } });
  expect(field('profile-name').value).toBe('');
  expect(text('target-chip')).toBe('8 hours / day');
  await fill('profile-role', 'Designer');
  act(() => screen.getByTestId('profile-save').click());
  await settle();
  expect(fake.callsOf('save_profile')).toHaveLength(1);
  expect(text('profile-save')).toBe('Save Profile');
  expect(screen.queryByTestId('profile-saved')).toBeNull();
  expect(field('profile-role').value).toBe('Designer');
});

it('the overview button opens the overview', async () => {
  await profile({}, 'vi');
  const button = screen.getByTestId('view-overview');
  expect(button.textContent).toContain('Xem tổng quan');
  act(() => button.click());
  await settle();
  expect(screen.queryByTestId('dossier')).not.toBeNull();
  expect(screen.getByTestId('nav-overview').getAttribute('aria-current')).toBe('page');
});
