// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Header, type HeaderProps } from '@/features/header/components/header';
import type { Theme } from '@/lib/appearance';
import { makeDevice, makeStatus } from '@/testing/data-generators';

vi.mock('@/lib/ipc', () => ({ invoke: async () => null, onEvent: () => () => {} }));

afterEach(cleanup);
// The status card measures the texts it cuts to fit; jsdom lays nothing out.
vi.stubGlobal(
  'ResizeObserver',
  class {
    observe() {}
    disconnect() {}
  },
);

function props(overrides: Partial<HeaderProps> = {}): HeaderProps {
  return {
    currentStatus: makeStatus(),
    onRefresh: vi.fn(),
    isLoading: false,
    theme: 'system',
    onCycleTheme: vi.fn(),
    onExitApp: vi.fn(),
    onSelectDevice: vi.fn(),
    ...overrides,
  };
}

describe('header', () => {
  it.each([
    ['light', 'Light Theme'],
    ['dark', 'Dark Theme'],
    ['system', 'System Theme'],
    ['sepia', 'System Theme'],
  ])('theme %s reads %s', (theme, label) => {
    render(<Header {...props({ theme: theme as Theme })} />);
    expect(screen.getByTestId('theme-button').getAttribute('title')).toBe(label);
  });

  it('exits at once on a click, without asking', () => {
    const onExitApp = vi.fn();
    render(<Header {...props({ onExitApp })} />);
    fireEvent.click(screen.getByTestId('exit-button'));
    expect(onExitApp).toHaveBeenCalledOnce();
  });

  it.each([
    [[], 0, 0],
    [[makeDevice('desk')], 0, 1],
    [[makeDevice('desk'), makeDevice('laptop')], 1, 0],
  ])('with %j devices: %s lists, %s chips', (devices, lists, chips) => {
    render(<Header {...props({ availableDevices: devices })} />);
    expect(screen.queryAllByTestId('device-select')).toHaveLength(lists);
    expect(screen.queryAllByTestId('device-chip')).toHaveLength(chips);
  });

  it('passes the chosen device on', () => {
    const onSelectDevice = vi.fn();
    render(<Header {...props({ availableDevices: [makeDevice('desk'), makeDevice('laptop')], onSelectDevice })} />);
    fireEvent.change(screen.getByTestId('device-select'), { target: { value: 'laptop' } });
    expect(onSelectDevice).toHaveBeenCalledWith('laptop');
  });
});
