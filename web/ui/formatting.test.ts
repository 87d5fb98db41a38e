import { describe, expect, it } from 'vitest';
import { formatCurrency, formatCurrencyShort, formatNumber } from './money_format';
import { applyKeypadKey, type KeypadKey } from './numeric_keypad';
import { lastSyncLabel } from './last_sync_label';
import { toastDuration } from './toast_helper';

// Intl puts a no-break space between "Rp" and the figure.
const plain = (s: string) => s.replace(/\u00a0/g, ' ');

describe('MoneyFormat', () => {
  it.each([
    [0, 'Rp 0'],
    [1234, 'Rp 1.234'],
    [1_500_000, 'Rp 1.500.000'],
  ])('formatCurrency(%d) = %s', (n, text) => expect(plain(formatCurrency(n))).toBe(text));

  it('formatNumber groups with dots', () => expect(formatNumber(1234567)).toBe('1.234.567'));

  it.each([
    [999, 'Rp 999'],
    [1_500, 'Rp 2K'],
    [999_999, 'Rp 1000K'],
    [2_500_000, 'Rp 2.5jt'],
    [1_250_000_000, 'Rp 1.3M'],
    [12.5, 'Rp 12.5'],
  ])('formatCurrencyShort(%d) = %s', (n, text) => expect(formatCurrencyShort(n)).toBe(text));
});

describe('NumericKeypad', () => {
  it.each<[string, KeypadKey[], string]>([
    ['0', ['5'], '5'],
    ['5', ['backspace'], ''],
    ['', ['0'], '0'],
    ['0', ['000'], '0000'],
    ['12', ['000', '5'], '120005'],
  ])('from %j pressing %j gives %j', (start, keys, end) => {
    expect(keys.reduce(applyKeypadKey, start)).toBe(end);
  });
});

describe('LastSyncBadge label', () => {
  const now = Date.parse('2025-03-10T12:00:00Z');
  const ago = (minutes: number) => now - minutes * 60_000;
  it.each([
    ['never', null, true, 'Belum pernah sync', 'grey'],
    ['20 s', now - 20_000, true, 'Baru saja', 'green'],
    ['5 min', ago(5), true, '5 menit lalu', 'amber'],
    ['10 min, offline', ago(10), false, '10 menit lalu (offline)', 'red'],
    ['30 min', ago(30), true, '30 menit lalu', 'red'],
    ['3 h', ago(180), true, '3 jam lalu', 'red'],
    ['2 days', ago(2 * 24 * 60), true, '2 hari lalu', 'red'],
  ])('%s', (_name, at, connected, label, tone) => {
    expect(lastSyncLabel(at, connected, now)).toEqual({ label, tone });
  });
});

describe('toast durations', () => {
  it.each([
    ['success', false, 6000],
    ['warning', false, 6000],
    ['danger', true, 8000],
    ['danger', false, Infinity],
    ['info', false, 4000],
    ['neutral', true, 4000],
  ] as const)('%s (action: %s) stays %d ms', (variant, action, ms) => {
    expect(toastDuration(variant, action)).toBe(ms);
  });
});
