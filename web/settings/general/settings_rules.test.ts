// The settings page's rules on their own: who sees which tab, how long points stay valid, the
// complimentary fields and the printer's test page.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { addCategory, categoryIdOf, limitOf, limitText } from './comp_rules';
import { choiceFor, daysFor, validityOptions } from './loyalty_validity';
import { centred, labelRow, testPageText } from './printer_test_page';
import { visibleTabs } from './settings_tabs';

describe('tab visibility', () => {
  const everyone = ['appearance', 'receipt', 'printer', 'payment', 'qris', 'loyalty', 'offline'];
  const all = [
    'appearance',
    'receipt',
    'printer',
    'payment',
    'qris',
    'loyalty',
    'comp',
    'modul',
    'pin',
    '2fa',
    'offline',
  ];
  it.each([
    { who: 'Owner', user: { role_name: 'Owner', permissions: [] }, tabs: all },
    { who: 'owner in lower case', user: { role_name: 'owner', permissions: [] }, tabs: everyone },
    { who: 'Manager', user: { role_name: 'Manager', permissions: ['settings.outlet'] }, tabs: everyone },
    {
      who: 'admin.all as a list',
      user: { role_name: 'Supervisor', permissions: ['admin.all'] },
      tabs: [...everyone.slice(0, 6), '2fa', 'offline'],
    },
    {
      who: 'admin.all as JSON text',
      user: { role_name: 'Manager', permissions: '["admin.all"]' },
      tabs: [...everyone.slice(0, 6), '2fa', 'offline'],
    },
    { who: 'Cashier', user: { role_name: 'Cashier', permissions: '[]' }, tabs: everyone },
    { who: 'unreadable permissions', user: { role_name: 'HR', permissions: 'admin.all' }, tabs: everyone },
  ])('$who', ({ user, tabs }) => {
    expect(visibleTabs({ id: 'u', org_id: 'o', ...user }).map((t) => t.id)).toEqual(tabs);
  });
});

describe('points validity', () => {
  // 10 March 2026, 10:00 in the computer's zone.
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 2, 10, 10, 0, 0));
  });
  afterEach(() => vi.useRealTimers());

  it('stores the days of each choice, rounded up to whole days', () => {
    const now = new Date();
    // 31 Dec 2026 00:00 is 295 days and 14 hours away; 31 Dec 2027 a year more.
    expect(daysFor('this_year_end', now)).toBe(296);
    expect(daysFor('next_year_end', now)).toBe(661);
    expect(daysFor('months_12', now)).toBe(365);
    expect(daysFor('months_6', now)).toBe(180);
    expect(daysFor('never', now)).toBe(0);
    // Late in December the current year's end is near: at least 30 days.
    expect(daysFor('this_year_end', new Date(2026, 11, 20))).toBe(30);
  });

  it.each([
    [0, 'never'],
    [365, 'months_12'],
    [180, 'months_6'],
    [200, 'months_12'],
    [661, 'next_year_end'],
    [661 + 60, 'next_year_end'],
    [661 - 60, 'next_year_end'],
    [661 + 61, 'months_12'],
    [296, 'this_year_end'],
    [296 + 60, 'this_year_end'],
    [296 - 60, 'this_year_end'],
    [296 - 61, 'months_12'],
  ] as const)('%i days show as %s', (days, choice) => {
    expect(choiceFor(days, new Date())).toBe(choice);
  });

  it('names this year and the next in the year-end texts', () => {
    const [next, current] = validityOptions(new Date());
    expect(next.description).toBe('Poin 2026 hangus 31 Des 2027');
    expect(current.description).toBe('Poin 2026 hangus 31 Des 2026');
    expect(validityOptions(new Date(2031, 0, 2))[0].description).toBe('Poin 2031 hangus 31 Des 2032');
  });
});

describe('complimentary fields', () => {
  it('makes category ids of lower-case letters, digits and underscores', () => {
    expect(categoryIdOf('  Tamu Bisnis ')).toBe('tamu_bisnis');
    expect(categoryIdOf('Ulang-Tahun!2')).toBe('ulang_tahun_2');
    const list = [{ id: 'family', label: 'Keluarga' }];
    expect(addCategory(list, 'Tamu Bisnis', ' Tamu ')).toEqual({
      ok: true,
      value: [...list, { id: 'tamu_bisnis', label: 'Tamu' }],
    });
    expect(addCategory(list, 'FAMILY', 'Lagi')).toEqual({ ok: false, error: 'ID sudah ada' });
    expect(addCategory(list, '   ', 'x')).toEqual({ ok: false, error: 'ID dan label wajib' });
    expect(addCategory(list, 'x', '  ')).toEqual({ ok: false, error: 'ID dan label wajib' });
  });

  it.each([
    ['', -1],
    ['   ', -1],
    [' 5 ', 5],
    ['0', 0],
    ['150000', 150000],
  ])('reads the limit %j as %i', (text, value) => {
    expect(limitOf(text)).toEqual({ ok: true, value });
  });

  it.each(['-1', 'abc', 'Infinity', '1e999'])('refuses the limit %j', (text) => {
    expect(limitOf(text)).toEqual({ ok: false, error: 'Limit harus angka non-negatif' });
  });

  it('shows unlimited as an empty field', () => {
    expect([limitText(-1), limitText(undefined), limitText(0), limitText(25000)]).toEqual(['', '', '0', '25000']);
  });
});

describe('printer test page', () => {
  const now = new Date(2026, 2, 10, 14, 30, 5);

  it.each([32, 48])('lays the page out for %i characters', (width) => {
    const lines = testPageText('/dev/ttyUSB0', String(width), now).split('\n');
    expect(lines).toHaveLength(13);
    expect(lines[0]).toBe(' '.repeat(Math.floor((width - 18) / 2)) + '=== TEST PRINT ===');
    expect(lines[1]).toBe(' '.repeat(Math.floor((width - 6) / 2)) + 'Quilby');
    expect(lines[2]).toBe('-'.repeat(width));
    expect(lines[3]).toBe(`Port${' '.repeat(width - 4 - 12)}/dev/ttyUSB0`);
    expect(lines[4]).toBe(labelRow('Lebar', `${width} karakter`, width));
    expect(lines[4]).toHaveLength(width);
    expect(lines[5]).toBe(labelRow('Waktu', now.toLocaleString('id-ID'), width));
    expect([lines[6], lines[9]]).toEqual(['-'.repeat(width), '-'.repeat(width)]);
    expect(lines[7].trim()).toBe('Jika teks ini tercetak rapi');
    expect(lines[8].trim()).toBe('printer sudah terkonfigurasi!');
    expect(lines.slice(10)).toEqual(['', '', '']);
    for (const line of lines) expect(line).toBe(line.trimEnd());
  });

  it('centres after 7 spaces at 32 and keeps one space in a row too long', () => {
    expect(centred('=== TEST PRINT ===', 32)).toBe(`${' '.repeat(7)}=== TEST PRINT ===`);
    expect(centred('x'.repeat(40), 32)).toBe('x'.repeat(40));
    expect(labelRow('Port', 'COM'.repeat(12), 32)).toBe(`Port ${'COM'.repeat(12)}`);
  });
});
