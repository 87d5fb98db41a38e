import { describe, expect, it } from 'vitest';
import {
  canConfirm,
  equipmentBody,
  isDue,
  logBody,
  NEW_EQUIPMENT,
  newLogForm,
  pinDigits,
  showDate,
} from './equipment_rules';

process.env.TZ = 'Asia/Jakarta';

describe('equipment dates', () => {
  it('reads a date without a time as midnight UTC: due from 07:00 WIB that day', () => {
    const at = (wib: string) => new Date(`${wib}+07:00`);
    const cases: [string, boolean][] = [
      ['2030-05-17T06:59:59', false],
      ['2030-05-17T07:00:00', true],
      ['2030-05-18T02:00:00', true],
      ['2030-05-16T23:00:00', false],
    ];
    for (const [now, due] of cases) expect(isDue('2030-05-17', at(now)), now).toBe(due);
    expect(isDue(null, at('2030-05-17T12:00:00'))).toBe(false);
    expect(showDate('2030-05-17')).toBe('17 Mei 2030');
    expect(showDate('')).toBe('-');
  });
});

describe('the supervisor PIN', () => {
  it('keeps the digits of what is typed, six at most, and needs four and a supervisor', () => {
    expect(pinDigits('86a4-2x0')).toBe('86420');
    expect(pinDigits('12345678')).toBe('123456');
    expect(canConfirm('u1', '864', false)).toBe(false);
    expect(canConfirm('u1', '8642', false)).toBe(true);
    expect(canConfirm('', '864200', false)).toBe(false);
    expect(canConfirm('u1', '864200', true)).toBe(false);
  });
});

describe('what the forms send', () => {
  it('leaves out blank dates and unparsable amounts, and a log without a next due date', () => {
    const body = equipmentBody({ ...NEW_EQUIPMENT, name: ' Oven ', purchase_cost: 'abc', useful_life_months: '60.7' });
    expect(body).toMatchObject({ name: 'Oven', category: 'kitchen', condition: 'good', useful_life_months: 60 });
    for (const key of ['purchase_cost', 'purchase_date', 'warranty_until', 'salvage_value'])
      expect(body).not.toHaveProperty(key);

    const log = logBody({
      ...newLogForm(new Date('2030-05-16T20:00:00Z')),
      description: 'Servis',
      performed_by: 'Budi',
    });
    expect(log).not.toHaveProperty('next_due');
    expect(log).toMatchObject({ cost: 0, performed_at: '2030-05-16', maintenance_type: 'routine' });
    expect(logBody({ ...newLogForm(), cost: '150000', next_due: '2030-08-01' })).toMatchObject({
      cost: 150000,
      next_due: '2030-08-01',
    });
  });
});
