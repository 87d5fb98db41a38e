// The promotions page's rules on their own: status by dates and quotas, the value summary, the
// editor's checks and body, drawn codes and the product list's clicks.
import { describe, expect, it } from 'vitest';
import {
  CODE_ALPHABET,
  formOf,
  newPromotionForm,
  type Promotion,
  promotionBody,
  type PromotionForm,
  promotionProblem,
  promotionStatus,
  randomPromoCode,
  toggleProduct,
  valueSummary,
} from './promotion_rules';

const NOW = new Date('2026-03-10T08:00:00Z');
const base: Promotion = { id: 'p', name: 'Promo', discount_type: 'percentage', discount_value: 10, is_active: true };

describe('promotionStatus', () => {
  it.each([
    ['inactive, even when scheduled', { is_active: false, start_date: '2026-03-11' }, 'Nonaktif'],
    ['inactive as 0', { is_active: 0 }, 'Nonaktif'],
    ['starting tomorrow', { start_date: '2026-03-11' }, 'Terjadwal'],
    ['starting today', { start_date: '2026-03-10', end_date: '2026-03-10' }, 'Aktif'],
    ['ended yesterday', { start_date: '2026-03-01', end_date: '2026-03-09' }, 'Berakhir'],
    ['ended, and used up too', { end_date: '2026-03-09', max_usage_total: 5, current_usage: 5 }, 'Berakhir'],
    ['at its quota', { max_usage_total: 5, current_usage: 5 }, 'Habis'],
    ['past its quota', { max_usage_total: 5, current_usage: 7 }, 'Habis'],
    ['below its quota', { max_usage_total: 5, current_usage: 4 }, 'Aktif'],
    ['without a quota', { max_usage_total: null, current_usage: 400 }, 'Aktif'],
    ['a quota of 0', { max_usage_total: 0, current_usage: 0 }, 'Habis'],
    ['a stored date-time ending today', { end_date: '2026-03-10T00:00:00.000Z' }, 'Aktif'],
  ] as const)('%s', (_what, changes, label) => {
    expect(promotionStatus({ ...base, ...changes }, NOW).label).toBe(label);
  });
});

describe('valueSummary', () => {
  it.each([
    [{ discount_value: 10, max_discount: 50_000 }, /^10% \(maks Rp\s50\.000\)$/],
    [{ discount_value: 15, max_discount: null }, /^15%$/],
    [{ discount_type: 'fixed_amount', discount_value: 5_000 }, /^Rp\s5\.000$/],
    [{ discount_type: 'buy_x_get_y', buy_qty: 2, get_qty: 1 }, /^Beli 2 Gratis 1$/],
    [{ discount_type: 'bundle', bundle_price: 45_000 }, /^Bundle Rp\s45\.000$/],
    [{ discount_type: 'bundle', bundle_price: null }, /^Bundle Rp\s0$/],
  ] as const)('%j', (changes, text) => {
    expect(valueSummary({ ...base, ...changes })).toMatch(text);
  });
});

describe("the editor's checks", () => {
  const form = (changes: Partial<PromotionForm>): PromotionForm => ({
    ...newPromotionForm(NOW),
    name: 'Promo',
    discount_value: '10',
    ...changes,
  });
  it.each([
    [{ name: '   ' }, 'Nama promosi wajib diisi'],
    [{ discount_value: '' }, 'Nilai diskon harus lebih dari 0'],
    [{ discount_value: '0' }, 'Nilai diskon harus lebih dari 0'],
    [{ discount_type: 'fixed_amount', discount_value: '-1' }, 'Nilai diskon harus lebih dari 0'],
    [{ discount_type: 'buy_x_get_y', buy_qty: '', discount_value: '' }, 'Buy qty harus lebih dari 0'],
    [{ discount_type: 'buy_x_get_y', get_qty: '0', discount_value: '' }, 'Get qty harus lebih dari 0'],
    [
      { discount_type: 'bundle', bundle_variant_ids: ['v1'], bundle_price: '9000' },
      'Bundle membutuhkan minimal 2 produk',
    ],
    [
      { discount_type: 'bundle', bundle_variant_ids: ['v1', 'v2'], bundle_price: '' },
      'Harga bundle harus lebih dari 0',
    ],
    [{ discount_value: '101' }, null],
    [{ discount_type: 'buy_x_get_y', discount_value: '' }, null],
    [{ discount_type: 'bundle', bundle_variant_ids: ['v1', 'v2'], bundle_price: '9000', discount_value: '' }, null],
  ] as const)('%j', (changes, problem) => {
    expect(promotionProblem(form(changes as Partial<PromotionForm>))).toBe(problem);
  });
});

describe('the body the editor sends', () => {
  it('sends numbers, nulls for empty limits and the type’s own fields only', () => {
    const body = promotionBody({
      ...newPromotionForm(NOW),
      name: '  Hemat  ',
      discount_value: '12.5',
      min_purchase: '',
      promo_code: '  ',
      priority: '3.9',
    });
    expect(body).toEqual({
      name: 'Hemat',
      description: '',
      discount_type: 'percentage',
      discount_value: 12.5,
      min_purchase: 0,
      max_discount: null,
      max_usage_total: null,
      max_usage_per_customer: null,
      promo_code: null,
      start_date: '2026-03-10',
      end_date: null,
      is_stackable: false,
      applies_to: 'all',
      target_ids: [],
      is_active: true,
      priority: 3,
    });
    const bxgy = promotionBody({ ...newPromotionForm(NOW), discount_type: 'buy_x_get_y', buy_qty: '', get_qty: '' });
    expect([bxgy.buy_qty, bxgy.get_qty, bxgy.get_variant_id, 'bundle_price' in bxgy]).toEqual([2, 1, null, false]);
  });

  it('loads a stored promotion with its numbers as text, dates cut and default quantities', () => {
    const f = formOf({
      ...base,
      start_date: '2026-03-01T00:00:00.000Z',
      end_date: null,
      max_usage_total: 100,
      buy_qty: null,
      get_qty: null,
      target_ids: ['c1'],
    });
    expect([f.start_date, f.end_date, f.max_usage_total, f.buy_qty, f.get_qty, f.target_ids]).toEqual([
      '2026-03-01',
      '',
      '100',
      '2',
      '1',
      ['c1'],
    ]);
  });
});

describe('drawn promo codes', () => {
  it('are eight letters of the alphabet, never I, O, 0 or 1, and each letter turns up', () => {
    const seen = new Set<string>();
    for (let i = 0; i < 400; i += 1) {
      const code = randomPromoCode();
      expect(code).toMatch(/^[A-HJ-NP-Z2-9]{8}$/);
      for (const c of code) seen.add(c);
    }
    expect(seen.size).toBe(CODE_ALPHABET.length);
  });
});

describe('a click in the product list', () => {
  const product = { id: 'prod-1', variants: [{ id: 'var-1' }, { id: 'var-2' }] };
  it('adds and removes the product among the targets', () => {
    const on = toggleProduct({ ...newPromotionForm(NOW), applies_to: 'product' }, product);
    expect(on.target_ids).toEqual(['prod-1']);
    expect(toggleProduct(on, product).target_ids).toEqual([]);
  });
  it('takes the first variant for a bundle, or the product without variants', () => {
    const f = { ...newPromotionForm(NOW), discount_type: 'bundle' as const };
    const one = toggleProduct(f, product);
    const two = toggleProduct(one, { id: 'prod-2', variants: [] });
    expect([two.bundle_variant_ids, two.target_ids]).toEqual([['var-1', 'prod-2'], []]);
  });
});
