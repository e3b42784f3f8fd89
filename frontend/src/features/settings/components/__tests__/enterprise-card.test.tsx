// @vitest-environment jsdom
// The enterprise card and the controls enrolment changes, over the fake program in English and
// Vietnamese: the card, pausing and clearing by enrolment, sync success and failure.
import { act } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { resetPage, settle } from '@/testing/render-page';
import {
  byId,
  click,
  count,
  disabled,
  enrolled,
  enterpriseStatus,
  languages,
  openSettings,
  text,
  texts,
} from './settings-page';

vi.mock('@/lib/ipc', () => import('@/testing/fake-ipc').then((m) => m.ipcStandIn));

afterEach(resetPage);

describe.each(languages)('%s', (lang) => {
  it.each([
    { name: 'not enrolled', status: enterpriseStatus(), card: false, pause: 'button', clear: 'button' },
    {
      name: 'enrolled, pausing allowed',
      status: enrolled({ allow_pause: true }),
      card: true,
      pause: 'button',
      clear: 'protected',
    },
    {
      name: 'enrolled, pausing locked',
      status: enrolled({ allow_pause: false }),
      card: true,
      pause: 'locked',
      clear: 'protected',
    },
    {
      name: 'not enrolled, the file passed over',
      status: enterpriseStatus({ problem: 'The enterprise configuration /x is larger than 1 MiB and is not used' }),
      card: false,
      pause: 'button',
      clear: 'button',
    },
    {
      name: 'enrolled, uploads refused',
      status: enrolled({ problem: 'Uploads are refused: <b>the employee token</b> holds a control character' }),
      card: true,
      pause: 'locked',
      clear: 'protected',
    },
  ])('the card, the pause control and clearing by enrolment: $name', async (c) => {
    const { fake } = await openSettings({ lang, replies: { get_enterprise_status: { ok: c.status } } });
    expect(fake.callsOf('get_enterprise_status')).toHaveLength(1);
    expect(count('pause-row')).toBe(1);
    expect(count('enterprise-card')).toBe(c.card ? 1 : 0);
    expect(count('pause-locked')).toBe(c.pause === 'locked' ? 1 : 0);
    expect(count('pause-button')).toBe(c.pause === 'button' ? 1 : 0);
    expect(count('clear-protected')).toBe(c.clear === 'protected' ? 1 : 0);
    expect(count('clear-button')).toBe(c.clear === 'button' ? 1 : 0);
    if (c.pause === 'locked') expect(text('pause-status')).toBe(texts[lang].pauseDisabled);
    expect(count('enterprise-problem')).toBe(c.status.problem === undefined ? 0 : 1);
    if (c.status.problem !== undefined) {
      expect(text('enterprise-problem-text'), 'shown as text').toBe(c.status.problem);
      expect(document.querySelectorAll('b')).toHaveLength(0);
    }
    if (c.card) {
      expect(text('enterprise-org'), 'names are text').toBe('Acme <b>Corp</b>');
      expect(document.querySelectorAll('b')).toHaveLength(0);
      expect(byId('enterprise-server').getAttribute('title')).toBe('https://sync.acme.test/api/');
      expect(text('enterprise-last-sync')).toBe(texts[lang].never);
      expect(text('enterprise-pending')).toBe('5 records');
    }
  });

  it('sync success shows the count for 4 s and fetches the status again', async () => {
    const { fake } = await openSettings({
      lang,
      replies: { get_enterprise_status: { ok: enrolled() }, enterprise_sync_now: 'hold' },
    });
    for (const synced of [37, 0]) {
      await click('enterprise-sync');
      expect(disabled('enterprise-sync'), 'disabled while syncing').toBe(true);
      await act(async () => fake.release('enterprise_sync_now', { ok: synced }));
      await settle();
      expect(text('enterprise-message-text')).toBe(`${texts[lang].syncSuccess} (${synced})`);
      expect(byId('enterprise-message').getAttribute('data-type')).toBe('success');
      expect(disabled('enterprise-sync')).toBe(false);
      await settle(3999);
      expect(count('enterprise-message-text')).toBe(1);
      await settle(1);
      expect(count('enterprise-message-text')).toBe(0);
    }
    expect(fake.callsOf('get_enterprise_status'), 'mount and after each sync').toHaveLength(3);
  });

  it('sync failure shows the rejection text and keeps it', async () => {
    const { fake } = await openSettings({
      lang,
      replies: {
        get_enterprise_status: { ok: enrolled() },
        enterprise_sync_now: { err: 'Upload failed: server answered 503' },
      },
    });
    await click('enterprise-sync');
    expect(text('enterprise-message-text')).toBe('Upload failed: server answered 503');
    expect(byId('enterprise-message').getAttribute('data-type')).toBe('error');
    await settle(10_000);
    expect(count('enterprise-message-text')).toBe(1);
    expect(disabled('enterprise-sync')).toBe(false);
    expect(fake.callsOf('get_enterprise_status')).toHaveLength(1);
  });
});
