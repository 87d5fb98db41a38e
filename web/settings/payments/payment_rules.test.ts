// The payment pages' rules on their own: Jakarta dates of the range presets, how a payment
// shows, what a refund sends and what its refusal says.
import { AxiosError, AxiosHeaders } from 'axios';
import { describe, expect, it } from 'vitest';
import { methodLabel, paymentTime, presetRange, refundBody, statusVariant } from './payment_rules';
import { refundErrorText } from './payments_api';

describe('the range presets', () => {
  const none = { from: '', to: '' };
  // 00:30 on 10 March in Jakarta is 17:30 UTC on 9 March.
  const halfPastMidnight = Date.parse('2025-03-09T17:30:00Z');

  it.each([
    ['today', halfPastMidnight, { from: '2025-03-10', to: '2025-03-10' }],
    ['7d', halfPastMidnight, { from: '2025-03-04', to: '2025-03-10' }],
    ['30d', halfPastMidnight, { from: '2025-02-09', to: '2025-03-10' }],
    // A minute before midnight in Jakarta is still the 9th.
    ['today', Date.parse('2025-03-09T16:59:00Z'), { from: '2025-03-09', to: '2025-03-09' }],
    ['7d', Date.parse('2024-03-02T05:00:00Z'), { from: '2024-02-25', to: '2024-03-02' }],
  ] as const)('%s at %i asks for %j', (preset, now, range) => {
    expect(presetRange(preset, now, none)).toEqual(range);
  });

  it('keeps the dates it has for "Custom"', () => {
    const chosen = { from: '2025-01-01', to: '2025-01-31' };
    expect(presetRange('custom', halfPastMidnight, chosen)).toBe(chosen);
  });
});

describe('a gateway payment as the list shows it', () => {
  it.each([
    ['QRIS', 'QRIS'],
    ['EWALLET_SHOPEEPAY', 'Shopeepay'],
    ['EWALLET_gopay', 'Gopay'],
    ['VA_BCA', 'VA BCA'],
    ['CARD', 'CARD'],
  ])('method %s shows as %s', (method, label) => expect(methodLabel(method)).toBe(label));

  it.each([
    ['PAID', 'success'],
    ['PENDING', 'info'],
    ['EXPIRED', 'neutral'],
    ['FAILED', 'danger'],
    ['REFUNDED', 'neutral'],
  ])('status %s is a %s badge', (status, variant) => expect(statusVariant(status)).toBe(variant));

  it.each([
    // 02:05 UTC is 09:05 in Jakarta, whatever zone the computer is in.
    ['2025-03-10T02:05:00Z', '10/03/25, 09.05'],
    ['2025-03-09T17:30:00Z', '10/03/25, 00.30'],
    [null, '-'],
    ['', '-'],
    ['not a time', '-'],
  ])('time %s shows as %s', (time, shown) => {
    expect(paymentTime(time).replace(/\u202f|\u00a0/g, ' ')).toBe(shown);
  });
});

describe('a refund body', () => {
  const qris = { PaymentMethod: 'QRIS', Amount: 30_000 };
  const gopay = { PaymentMethod: 'EWALLET_GOPAY', Amount: 25_000 };
  it.each([
    ['QRIS whole', qris, 30_000, '', { reason: 'DUPLICATE' }],
    ['QRIS never names an amount', qris, 1_000, '', { reason: 'DUPLICATE' }],
    ['GoPay whole', gopay, 25_000, '  ', { reason: 'DUPLICATE' }],
    ['GoPay partial', gopay, 10_000, '', { reason: 'DUPLICATE', amount: 10_000 }],
    ['a trimmed note', gopay, 25_000, '  Bu Sari, 0812  ', { reason: 'DUPLICATE', reason_note: 'Bu Sari, 0812' }],
  ])('%s', (_, payment, amount, note, body) => {
    expect(refundBody(payment, 'DUPLICATE', note, amount)).toEqual(body);
  });
});

describe('a refused refund', () => {
  const refusal = (status: number, data: unknown) =>
    new AxiosError('refused', 'ERR_BAD_REQUEST', undefined, undefined, {
      status,
      statusText: '',
      data,
      headers: {},
      config: { headers: new AxiosHeaders() },
    });
  it.each([
    ['a 403 without a text', refusal(403, {}), 'Hanya Owner yang dapat melakukan refund'],
    ['a 403 with one', refusal(403, { error: 'Sesi ditolak' }), 'Sesi ditolak'],
    [
      'another refusal with a text',
      refusal(422, { error: 'QRIS hanya mendukung full refund' }),
      'QRIS hanya mendukung full refund',
    ],
    ['another without', refusal(500, null), 'Gagal melakukan refund'],
    ['no answer at all', new Error('offline'), 'Gagal melakukan refund'],
  ])('%s shows its text', (_, error, text) => expect(refundErrorText(error)).toBe(text));
});
