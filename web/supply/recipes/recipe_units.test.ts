// The recipe units: which pairs convert by themselves (in one direction only), the manual
// factor m and the reciprocal the line stores, and the HPP of a recipe.
import { describe, expect, it } from 'vitest';
import {
  costOfGoods,
  factorOf,
  factorText,
  isAutoConvertible,
  manualPreview,
  mOf,
  needsManualFactor,
} from './recipe_units';

describe('isAutoConvertible', () => {
  it.each([
    // recipe unit, material unit, converts, and back the other way
    ['gram', 'kg', true, true],
    ['mg', 'ons', true, true],
    ['ml', 'liter', true, true],
    ['cl', 'ml', true, true],
    ['pcs', 'lusin', true, true],
    ['sdm', 'gram', true, false],
    ['sdt', 'kg', true, false],
    ['sdm', 'ml', true, false],
    ['sdt', 'liter', true, false],
    ['sdm', 'sdt', false, false],
    ['sdm', 'pcs', false, false],
    ['gram', 'ml', false, false],
    ['botol', 'kg', false, false],
    ['pcs', 'gram', false, false],
    ['siung', 'siung', true, true],
  ])('%s in a material kept in %s: %s, the other way: %s', (recipe, material, forth, back) => {
    expect(isAutoConvertible(recipe, material)).toBe(forth);
    expect(isAutoConvertible(material, recipe)).toBe(back);
  });

  it('asks for a factor only for a chosen unit that does not convert', () => {
    expect(needsManualFactor('botol', 'kg')).toBe(true);
    expect(needsManualFactor('gram', 'sdm')).toBe(true);
    expect(needsManualFactor('sdm', 'gram')).toBe(false);
    expect(needsManualFactor('custom', 'kg')).toBe(false);
    expect(needsManualFactor('', 'kg')).toBe(false);
  });
});

describe('the manual factor', () => {
  it.each([
    ['10', 0.1],
    ['4', 0.25],
    ['0.5', 2],
  ])('m = %s stores %f, shown back as m', (m, factor) => {
    expect(factorOf(m)).toBeCloseTo(factor, 12);
    expect(mOf(factorOf(m))).toBe(String(Number(m)));
  });

  it.each(['0', '-2', '', 'abc'])('m = "%s" is no factor', (m) => {
    expect(factorOf(m)).toBeNull();
  });

  it('shows a stored factor as the material unit it fills, to 4 decimals', () => {
    expect(factorText(0.1, 'kg', 'botol')).toBe('1 kg = 10 botol');
    expect(factorText(3, 'kg', 'karung')).toBe('1 kg = 0.3333 karung');
    expect(mOf(1 / 3)).toBe('3');
    expect(mOf(null)).toBe('');
  });

  it('previews the quantity in the material unit and its cost', () => {
    expect(manualPreview('2', '10', 'botol', 'kg', 14000)).toBe('→ 2 botol = 0.2000 kg = Rp 2800');
    expect(manualPreview('2', '0', 'botol', 'kg', 14000)).toBeNull();
    expect(manualPreview('', '10', 'botol', 'kg', 14000)).toBeNull();
  });
});

describe('the HPP of a recipe', () => {
  it('adds the line costs, a line without one as 0, and says so', () => {
    const line = (line_cost: number | null) => ({ id: 'x', ingredient_id: 'i', quantity: 1, unit: 'gram', line_cost });
    expect(costOfGoods([line(150.4), line(3000)])).toEqual({ hpp: 3150.4, unconverted: false });
    expect(costOfGoods([line(150), line(null)])).toEqual({ hpp: 150, unconverted: true });
    expect(costOfGoods([])).toEqual({ hpp: 0, unconverted: false });
  });
});
