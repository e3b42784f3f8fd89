// @vitest-environment jsdom
// The sidebar on the page over the fake program: the views in order, the company card and the
// links it opens through the program, else in a new window.
import { act, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { openView, renderPage, resetPage, settle } from '@/testing/render-page';

vi.mock('@/lib/ipc', () => import('@/testing/fake-ipc').then((m) => m.ipcStandIn));

afterEach(resetPage);

const t0 = Date.UTC(2026, 0, 5, 9, 0, 0);

it('the sidebar lists the eight views in order and marks the active one', async () => {
  await renderPage({ nowMs: t0 });
  const tabs = [...document.querySelectorAll<HTMLElement>('[data-testid^="nav-"]')].map((b) => b.dataset.testid);
  expect(tabs).toEqual([
    'nav-dashboard',
    'nav-reports',
    'nav-activity',
    'nav-overview',
    'nav-profile',
    'nav-methodology',
    'nav-settings',
    'nav-about',
  ]);
  await openView('methodology');
  expect(screen.getByTestId('nav-methodology').getAttribute('aria-current')).toBe('page');
  expect(screen.queryByTestId('view-methodology')).not.toBeNull();
});

describe('company card and links', () => {
  it.each([
    [
      'a card with a web site replaces the default',
      { name: 'Acme', logo_url: '', website_url: 'https://acme.test' },
      'Acme',
    ],
    ['a card without a web site is ignored whole', { name: 'Acme', logo_url: '/x.png', website_url: '' }, 'Morlith'],
  ])('%s', async (_name, card, shown) => {
    const { fake } = await renderPage({ nowMs: t0, replies: { get_company_info: { ok: card } } });
    expect(fake.callsOf('get_company_info')).toHaveLength(1);
    expect(screen.getByTestId('company-name').textContent).toContain(shown);
    act(() => screen.getByTestId('company-card').click());
    await settle();
    expect(fake.callsOf('plugin:opener|open_url').map((c) => c.args)).toEqual([
      { url: card.website_url || 'https://www.morlith.com' },
    ]);
  });

  it('when the opener fails the address goes to a new window, never this one', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const open = vi.fn(() => null);
    await renderPage({ nowMs: t0, replies: { 'plugin:opener|open_url': { err: 'opener refused' } } });
    vi.stubGlobal('open', open);
    const before = window.location.href;
    act(() => screen.getByTestId('product-mark').click());
    await settle();
    expect(open).toHaveBeenCalledOnce();
    const [url, target] = open.mock.calls[0] as unknown as [string, string];
    expect(target).toBe('_blank');
    expect(url).toMatch(/^https:\/\//);
    expect(window.location.href).toBe(before);
  });
});
