import { describe, expect, it } from 'vitest';
import { categoryShares, donutArcs, donutCircumference } from '@/components/day-charts/category-shares';

describe('categoryShares', () => {
  it('counts only the eight card categories, Idle among them', () => {
    const { total, shares } = categoryShares([
      { category: 'Development', total_seconds: 5000 },
      { category: 'Idle', total_seconds: 1200 },
    ]);
    expect(total).toBe(1200);
    expect(shares.map((s) => s.category)).toEqual([
      'Core Work',
      'AI & LLMs',
      'Research & Reading',
      'Communication',
      'Leisure & Social',
      'Gaming',
      'Other',
      'Idle',
    ]);
    expect(shares.find((s) => s.category === 'Idle')).toEqual({ category: 'Idle', seconds: 1200, pct: 100 });
    expect(shares.filter((s) => s.seconds === 0)).toHaveLength(7);
  });

  it('rounds each share to one decimal', () => {
    const { shares } = categoryShares([
      { category: 'Core Work', total_seconds: 1 },
      { category: 'Gaming', total_seconds: 2 },
    ]);
    expect(shares[0].pct).toBe(33.3);
    expect(shares[5].pct).toBe(66.7);
  });

  it('gives every share 0 when nothing is recorded', () => {
    const { total, shares } = categoryShares([]);
    expect(total).toBe(0);
    expect(shares.every((s) => s.pct === 0)).toBe(true);
  });
});

describe('donutArcs', () => {
  it('lays the arcs end to end and skips empty categories', () => {
    const arcs = donutArcs(
      categoryShares([
        { category: 'Core Work', total_seconds: 300 },
        { category: 'Communication', total_seconds: 100 },
      ]).shares,
    );
    const c = donutCircumference;
    expect(arcs.map((a) => a.category)).toEqual(['Core Work', 'Communication']);
    expect(arcs[0].dashArray).toBe(`${0.75 * c} ${c}`);
    expect(arcs[0].dashOffset).toBeCloseTo(0, 9);
    expect(arcs[1].dashOffset).toBeCloseTo(-0.75 * c, 9);
  });
});
