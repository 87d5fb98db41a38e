import { describe, expect, it } from 'vitest';
import { Home } from 'lucide-react';
import type { FeatureDeclaration } from '../shared/feature';
import { PlaceholderPage } from '../ui/placeholder_page';
import { composeScreens, SCREENS } from './screens';

describe('the composed screens', () => {
  it.each([
    ['beranda', 'insights', 'Beranda'],
    ['invoices', 'accounting', 'Faktur / Piutang'],
    ['whatsapp', 'customers', 'WhatsApp'],
    ['segmentation', 'customers', 'Segmentasi Pelanggan'],
    ['compReport', 'pos', 'Laporan Complimentary'],
    ['changelog', 'settings', 'Apa yang Baru'],
    ['support', 'shell', 'Lapor Kendala / Customer Service'],
    ['chatRoom', 'team', 'Ruang Chat'],
    ['taxSptAnnual', 'tax', 'Draf SPT Tahunan'],
  ])('%s belongs to %s and is titled %s', (id, feature, title) => {
    expect(SCREENS[id]).toMatchObject({ feature, title });
  });

  const feature = (
    name: string,
    screens: FeatureDeclaration['screens'],
    entries: FeatureDeclaration['entries'] = [],
  ) => ({
    name,
    screens,
    entries,
  });
  const entry = { id: 'a', label: 'A', icon: Home, group: 'ops', position: 10 };

  it.each<[string, FeatureDeclaration[], string]>([
    [
      'an id twice',
      [
        feature('one', { a: { page: PlaceholderPage, title: 'A' } }),
        feature('two', { a: { page: PlaceholderPage, title: 'A' } }),
      ],
      'screen a is declared by one and two',
    ],
    [
      'a screen without a title',
      [feature('one', { a: { page: PlaceholderPage } })],
      'screen a has neither a menu entry nor a title',
    ],
    ['an entry without a screen', [feature('one', {}, [entry])], 'menu entry a opens no screen'],
  ])('refuses %s', (_what, features, message) => {
    expect(() => composeScreens(features)).toThrow(message);
  });
});
