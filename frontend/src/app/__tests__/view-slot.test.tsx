// @vitest-environment jsdom
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ShellViewProps } from '@/app/view-props';
import { ViewSlot } from '@/app/view-slot';
import { views } from '@/app/views';

const registered = { ...views };

afterEach(() => {
  cleanup();
  delete views.reports;
  Object.assign(views, registered);
  vi.restoreAllMocks();
});

const props = {} as ShellViewProps;

describe('view slot', () => {
  it('draws nothing for a tab without a view', () => {
    delete views.overview;
    render(<ViewSlot tab="overview" props={props} />);
    expect(screen.getByTestId('view-overview').childElementCount).toBe(0);
  });

  it('keeps a failing view to itself and tries again when the tab is chosen anew', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    let fail = true;
    views.reports = () => {
      if (fail) throw new Error('broken view');
      return <p>report</p>;
    };
    const { rerender } = render(
      <div>
        <nav>sidebar</nav>
        <ViewSlot tab="reports" props={props} />
      </div>,
    );
    expect(screen.getByTestId('view-error').textContent).toBe('No data');
    expect(screen.getByText('sidebar')).toBeTruthy();

    fail = false;
    rerender(
      <div>
        <nav>sidebar</nav>
        <ViewSlot tab="about" props={props} />
      </div>,
    );
    rerender(
      <div>
        <nav>sidebar</nav>
        <ViewSlot tab="reports" props={props} />
      </div>,
    );
    expect(screen.getByText('report')).toBeTruthy();
  });
});
