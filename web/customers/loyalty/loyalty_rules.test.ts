// How the loyalty page reads its history: purchase descriptions, signs and the file name.
import { describe, expect, it } from 'vitest';
import { historyFileName, isGain, parsePurchaseDescription, pointsText } from './loyalty_rules';

describe('parsePurchaseDescription', () => {
  it.each([
    ['Belanja 150.000 → 15 poin', { kind: 'purchase', amount: 'Rp 150.000', points: '+15 poin' }],
    ['belanja   1,250,000 Rp 125 POIN', { kind: 'purchase', amount: 'Rp 1.250.000', points: '+125 poin' }],
    ['Belanja 45000 -> 4 poin', { kind: 'purchase', amount: 'Rp 45.000', points: '+4 poin' }],
    ['Belanja ... → 3 poin', { kind: 'purchase', amount: '...', points: '+3 poin' }],
    ['Diskon Rp 2.500 (25 poin)', { kind: 'raw', text: 'Diskon Rp 2.500 (25 poin)' }],
    ['Poin kadaluarsa', { kind: 'raw', text: 'Poin kadaluarsa' }],
    [null, { kind: 'raw', text: '' }],
  ])('%s', (text, expected) => {
    const parsed = parsePurchaseDescription(text);
    expect(parsed.kind === 'purchase' ? { ...parsed, amount: parsed.amount.replace(/\s/g, ' ') } : parsed).toEqual(
      expected,
    );
  });
});

describe('points in the history', () => {
  it.each([
    ['earn', 15, '+15', true],
    ['bonus', 10, '+10', true],
    ['referral', 5, '+5', true],
    ['adjustment', 20, '+20', true],
    ['adjustment', -20, '-20', false],
    ['redeem', -30, '-30', false],
    ['expiry', -1500, '-1.500', false],
  ])('%s %d shows as %s', (type, points, text, gain) => {
    expect(pointsText({ type, points })).toBe(text);
    expect(isGain({ type, points })).toBe(gain);
  });
});

describe('the history file name', () => {
  it.each([
    ['Budi', 'id-1', 'poin_Budi.csv'],
    ['../../etc/passwd', 'id-2', 'poin_.._.._etc_passwd.csv'],
    ['C:\\Users\\x', 'id-3', 'poin_C__Users_x.csv'],
    [null, 'id-4', 'poin_id-4.csv'],
  ])('%s', (name, id, file) => {
    expect(historyFileName(name, id)).toBe(file);
  });
});
