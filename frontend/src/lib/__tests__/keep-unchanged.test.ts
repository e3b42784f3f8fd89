import { describe, expect, it } from 'vitest';
import { keepUnchanged } from '@/lib/keep-unchanged';

const interval = (id: number, seconds: number) => ({ id, app_name: `app${id}`, duration_seconds: seconds });

describe('keepUnchanged', () => {
  it('returns the previous object for an equal reply', () => {
    const previous = { total: 5, hourly: [{ hour: 0, seconds: 1 }], site: null, apps: [interval(1, 3)] };
    expect(keepUnchanged(previous, structuredClone(previous))).toBe(previous);
  });

  it('gives a changed reply new objects only along the changed path', () => {
    const previous = { total: 5, hourly: [{ hour: 0 }, { hour: 1 }], apps: [interval(1, 3)] };
    const next = { total: 6, hourly: [{ hour: 0 }, { hour: 2 }], apps: [interval(1, 3)] };
    const kept = keepUnchanged(previous, next);
    expect(kept).toEqual(next);
    expect(kept).not.toBe(previous);
    expect(kept.apps).toBe(previous.apps);
    expect(kept.hourly).not.toBe(previous.hourly);
    expect(kept.hourly[0]).toBe(previous.hourly[0]);
    expect(kept.hourly[1]).toEqual({ hour: 2 });
  });

  it('keeps items matched by id when the list grows or its last item grows', () => {
    const previous = [interval(1, 3), interval(2, 4)];
    const grown = keepUnchanged(previous, [interval(3, 1), interval(1, 3), interval(2, 4)]);
    expect(grown).toHaveLength(3);
    expect(grown[1]).toBe(previous[0]);
    expect(grown[2]).toBe(previous[1]);
    const longer = keepUnchanged(previous, [interval(1, 3), interval(2, 9)]);
    expect(longer[0]).toBe(previous[0]);
    expect(longer[1]).toEqual(interval(2, 9));
  });

  it.each([
    ['a value becomes null', { a: 1 }, { a: null }],
    ['a key goes', { a: 1, b: 2 }, { a: 1 }],
    ['a key is renamed', { a: 1, b: 2 }, { a: 1, c: 2 }],
    ['a list shrinks', { l: [1, 2] }, { l: [1] }],
    ['an item is replaced under the same length', { l: [interval(1, 3)] }, { l: [interval(2, 3)] }],
    ['a boolean flips', { idle: false }, { idle: true }],
  ])('sees a change when %s', (_, previous: object, next: object) => {
    const kept = keepUnchanged(previous, next);
    expect(kept).not.toBe(previous);
    expect(kept).toEqual(next);
  });
});
