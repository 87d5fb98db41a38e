import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  dayLabel,
  emptyForm,
  formOf,
  offers,
  type Reservation,
  reservationBody,
  shiftDay,
  statusLook,
  todayUtc,
} from './reservation_rules';

// The page's day is the UTC date whatever the computer's zone says.
process.env.TZ = 'Asia/Jakarta';

const base: Reservation = {
  id: 'r1',
  customer_name: 'Hendra',
  customer_phone: '0812',
  party_size: 2,
  reservation_date: '2030-05-17',
  reservation_time: '19:00:00',
  status: 'pending',
};

describe('reservation days', () => {
  afterEach(() => vi.useRealTimers());

  it.each([
    ['2025-01-31', 1, '2025-02-01'],
    ['2025-03-01', -1, '2025-02-28'],
    ['2024-02-28', 1, '2024-02-29'],
    ['2024-12-31', 1, '2025-01-01'],
    ['not a day', 1, 'not a day'],
  ])('%s moved by %i is %s', (day, by, next) => expect(shiftDay(day, by)).toBe(next));

  it('takes today as the UTC date: at 06:00 WIB it is still yesterday', () => {
    vi.useFakeTimers({ now: new Date('2025-03-02T06:00:00+07:00') });
    expect(todayUtc()).toBe('2025-03-01');
    expect(emptyForm(todayUtc()).date).toBe('2025-03-01');
    vi.setSystemTime(new Date('2025-03-02T07:00:00+07:00'));
    expect(todayUtc()).toBe('2025-03-02');
  });

  it('names the day in id-ID, the UTC day itself, and keeps a text that is no day', () => {
    expect(dayLabel('2025-02-01')).toBe('Sab, 1 Feb');
    expect(dayLabel('besok')).toBe('besok');
  });
});

describe('what a reservation offers', () => {
  it.each([
    ['pending', { confirm: true, seat: true, complete: false, close: true }],
    ['confirmed', { confirm: false, seat: true, complete: false, close: true }],
    ['seated', { confirm: false, seat: false, complete: true, close: true }],
    ['completed', { confirm: false, seat: false, complete: false, close: false }],
    ['cancelled', { confirm: false, seat: false, complete: false, close: false }],
    ['no_show', { confirm: false, seat: false, complete: false, close: false }],
  ])('%s', (status, expected) => expect(offers({ ...base, status })).toMatchObject(expected));

  it('offers the reminder once, to an open reservation with a phone number', () => {
    expect(offers(base)).toMatchObject({ remind: true, reminded: false });
    expect(offers({ ...base, customer_phone: null }).remind).toBe(false);
    expect(offers({ ...base, reminder_sent: true })).toMatchObject({ remind: false, reminded: true });
    expect(offers({ ...base, status: 'completed' }).remind).toBe(false);
  });

  it('shows an unknown status as "Menunggu"', () => expect(statusLook('moved').label).toBe('Menunggu'));
});

describe('the reservation form', () => {
  it('starts an edit from the reservation: the time cut to hours and minutes, blocking 30 when missing', () => {
    expect(formOf({ ...base, blocking_minutes: null })).toMatchObject({
      time: '19:00',
      blocking: '30',
      duration: '90',
    });
  });

  it('leaves empty phone, e-mail, table, notes and request out of the body', () => {
    const form = { ...emptyForm('2030-05-17'), customerName: '  Ayu ', partySize: 3 };
    expect(reservationBody('o1', form)).toEqual({
      outlet_id: 'o1',
      customer_name: 'Ayu',
      party_size: 3,
      reservation_date: '2030-05-17',
      reservation_time: '19:00',
      duration_minutes: 90,
      blocking_minutes: 30,
      source: 'manual',
    });
    expect(reservationBody('o1', { ...form, tableId: 't1', tableNumber: '4', customerPhone: '0812' })).toMatchObject({
      table_id: 't1',
      table_number: '4',
      customer_phone: '0812',
    });
  });
});
