// The raw-materials page's bodies: the stock dialog sends the quantity as typed with a price
// only where one is asked and given, and the form turns what does not parse into 0 or empty.
import { describe, expect, it } from 'vitest';
import { EMPTY_FORM, formBody, movedText, movementType, signedQuantity, stockBody } from './ingredient_rules';

describe('the stock dialog', () => {
  const entry = { quantity: '-3', price: '', batch: '', notes: '' };
  it.each([
    ['adjust', { ...entry }, { movement_type: 'adjust', quantity: -3 }],
    ['use', { ...entry, quantity: '2.5', notes: ' basi ' }, { movement_type: 'use', quantity: 2.5, notes: 'basi' }],
    [
      'receive',
      { ...entry, quantity: '10', price: '4500', batch: 'B7' },
      { movement_type: 'receive', quantity: 10, unit_cost: 4500, batch_number: 'B7' },
    ],
    ['return', { ...entry, quantity: '2' }, { movement_type: 'return', quantity: 2 }],
    ['waste', { ...entry, quantity: '1', price: '999', batch: 'X' }, { movement_type: 'waste', quantity: 1 }],
  ])('%s sends %j', (type, e, want) => {
    expect(stockBody({ type, ...e })).toEqual(want);
  });

  it('names what each type did', () => {
    expect(['receive', 'return', 'adjust', 'use', 'waste'].map(movedText)).toEqual([
      'Stok ditambah',
      'Stok diretur ke supplier',
      'Stok disesuaikan',
      'Stok dikurangi',
      'Stok dikurangi',
    ]);
  });

  it('shows an unknown type as it is, and signs a positive quantity', () => {
    expect(movementType('opname').label).toBe('opname');
    expect(movementType('transfer')).toMatchObject({ label: 'Transfer', offered: false });
    expect(signedQuantity(5, 'gram')).toBe('+5 gram');
    expect(signedQuantity(-2, 'kg')).toBe('-2 kg');
  });
});

describe('the form', () => {
  it('sends unparsable numbers as 0 and an unparsable shelf life as empty', () => {
    const body = formBody({
      ...EMPTY_FORM,
      name: ' Cabai ',
      cost_per_unit: 'abc',
      min_stock: '',
      expiry_days: 'x',
      unit: 'custom',
      customUnit: 'ikat',
    });
    expect(body).toMatchObject({
      name: 'Cabai',
      unit: 'ikat',
      cost_per_unit: 0,
      min_stock: 0,
      expiry_days: null,
      category_id: null,
      supplier_id: null,
    });
  });
});
