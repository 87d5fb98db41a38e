import { describe, expect, it } from 'vitest';
import { formatElapsed, isLate, type KitchenOrder, readyPercent } from './kds_api';

const order = (over: Partial<KitchenOrder>): KitchenOrder => ({ id: 'k', status: 'pending', ...over });

describe('the kitchen card', () => {
  it.each([
    [75, '1:15'],
    [0, '0:00'],
    [-30, '0:00'],
    [600, '10:00'],
    [3725, '62:05'],
    [null, '0:00'],
  ])('shows %s s as %s', (s, shown) => expect(formatElapsed(s)).toBe(shown));

  it.each([
    ['pending', 601, true],
    ['pending', 600, false],
    ['preparing', 5000, false],
    ['ready', 5000, false],
  ])('a %s order after %i s is late: %s', (status, elapsed_sec, late) => {
    expect(isLate(order({ status, elapsed_sec }))).toBe(late);
  });

  it.each([
    [3, 2, 67],
    [0, 0, null],
    [4, 4, 100],
    [2, 0, 0],
  ])('%i items with %i ready show %s %', (items_total, items_ready, p) => {
    expect(readyPercent(order({ items_total, items_ready }))).toBe(p);
  });
});
