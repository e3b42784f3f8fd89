// @vitest-environment jsdom
// Focus in a list that a refresh redraws: it stays on a row that is still there, goes to the list
// when its row is taken away, and is never taken back from where the user put it.
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { keepFocusInList } from '@/lib/keep-focus-in-list';

afterEach(cleanup);

function Page({ rows }: { rows: string[] }) {
  return (
    <>
      <button type="button">search</button>
      <ul ref={keepFocusInList} tabIndex={-1} aria-label="Rows" data-testid="list">
        {rows.map((row) => (
          <li key={row}>
            <button type="button">{row}</button>
          </li>
        ))}
      </ul>
    </>
  );
}

const focused = () => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent;

describe('a refresh under the focus', () => {
  const cases = [
    { name: 'rows added above the focused one', next: ['x', 'y', 'a', 'b', 'c'], focus: 'c' },
    { name: 'the focused row moved to the top', next: ['c', 'a', 'b'], focus: 'c' },
    { name: 'the focused row moved down', next: ['b', 'c', 'a'], focus: 'a' },
    { name: 'the focused row taken away', next: ['a', 'b'], focus: 'Rows' },
    { name: 'every row replaced (another day)', next: ['p', 'q'], focus: 'Rows' },
    { name: 'the list emptied', next: [], focus: 'Rows' },
  ];
  it.each(cases)('$name', async ({ next, focus }) => {
    const { rerender } = render(<Page rows={['a', 'b', 'c']} />);
    act(() => screen.getByText(focus === 'Rows' ? 'c' : focus).focus());
    await act(async () => rerender(<Page rows={next} />));
    expect(focused()).toBe(focus);
  });

  it('leaves the focus where the user moved it, on a control or on nothing', async () => {
    const { rerender } = render(<Page rows={['a', 'b', 'c']} />);
    act(() => screen.getByText('c').focus());
    act(() => screen.getByText('search').focus());
    await act(async () => rerender(<Page rows={['a', 'b']} />));
    expect(focused()).toBe('search');

    act(() => screen.getByText('b').focus());
    act(() => screen.getByText('b').blur());
    await act(async () => rerender(<Page rows={['a']} />));
    expect(document.activeElement).toBe(document.body);
  });

  it('takes the focus again after a second refresh takes the next focused row away', async () => {
    const { rerender } = render(<Page rows={['a', 'b', 'c']} />);
    act(() => screen.getByText('c').focus());
    await act(async () => rerender(<Page rows={['a', 'b']} />));
    act(() => screen.getByText('b').focus());
    await act(async () => rerender(<Page rows={['a']} />));
    expect(document.activeElement).toBe(screen.getByTestId('list'));
  });
});
