// The help tab: the first-run invitation until it is closed or used, the menu with the current
// screen's guide, the help centre with every guide under its group, and the way to support.
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { useScreenStore } from '../shared/screen_store';
import { HelpButton } from './help_button';
import { TourProvider } from './tour/tour_provider';
import { WIZARD_SEEN_KEY } from './tour/wizard_seen';

const show = () =>
  render(
    <TourProvider>
      <HelpButton />
    </TourProvider>,
  );
const tab = () => screen.queryByRole('button', { name: 'Butuh panduan?' });
const invite = () => document.querySelector('[data-help-invite]');
const dot = () => document.querySelector('[data-help-dot]');
/** Each entry's title and hint. */
const menuItems = () =>
  within(screen.getByRole('menu'))
    .getAllByRole('menuitem')
    .map((b) => [...b.querySelectorAll('span > span')].map((s) => s.textContent));
const stepTitle = () => document.querySelector('#tour-step-title')?.textContent;

describe('the help tab', () => {
  beforeEach(() => {
    localStorage.clear();
    useScreenStore.getState().setScreen('orders');
  });
  afterEach(cleanup);

  it('invites a first-time user once, and "Pandu saya" starts the wizard at home', () => {
    show();
    expect(invite()?.textContent).toContain('👋 Baru di Quilby?');
    expect(dot()).not.toBeNull();
    fireEvent.click(screen.getByText('Pandu saya'));
    expect(localStorage.getItem(WIZARD_SEEN_KEY)).toBe('1');
    expect(useScreenStore.getState().screen).toBe('beranda');
    expect(stepTitle()).toBe('Selamat datang di Quilby 👋');
    // Hidden while the tour runs, back when it ends.
    expect(tab()).toBeNull();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(tab()).not.toBeNull();
    expect(invite()).toBeNull();
  });

  it.each([
    ['closing the card', () => fireEvent.click(within(invite() as HTMLElement).getByLabelText('Tutup'))],
    ['opening the menu', () => fireEvent.click(tab()!)],
  ])('stops inviting after %s, also on later starts', (_what, dismiss) => {
    show();
    act(dismiss);
    expect(invite()).toBeNull();
    expect(dot()).toBeNull();
    cleanup();
    show();
    expect(invite()).toBeNull();
    expect(dot()).toBeNull();
  });

  it("offers the screen's guide when it has one, and always the wizard, the help centre and support", () => {
    localStorage.setItem(WIZARD_SEEN_KEY, '1');
    act(() => useScreenStore.getState().setScreen('products'));
    show();
    fireEvent.click(tab()!);
    expect(menuItems()).toEqual([
      ['Panduan: Kelola Produk', 'Daftar produk, varian, harga, dan foto.'],
      ['Mulai Setup Wizard', 'Pandu saya menyiapkan toko dari awal.'],
      ['Pusat Bantuan', 'Semua panduan fitur (78+).'],
      ['Lapor Kendala / CS', 'Laporkan masalah ke tim Quilby — dibantu AI 24/7.'],
    ]);
    fireEvent.click(screen.getByText('Panduan: Kelola Produk'));
    expect(tab()).toBeNull();
    fireEvent.keyDown(document, { key: 'Escape' });

    act(() => useScreenStore.getState().setScreen('chatRoom'));
    fireEvent.click(tab()!);
    expect(menuItems().map(([title]) => title)).toEqual(['Mulai Setup Wizard', 'Pusat Bantuan', 'Lapor Kendala / CS']);
    // A click elsewhere closes the menu.
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('menu')).toBeNull();

    fireEvent.click(tab()!);
    fireEvent.click(screen.getByText('Lapor Kendala / CS'));
    expect(useScreenStore.getState().screen).toBe('support');
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('lists every guide in the help centre under its group, and starts the one chosen', () => {
    localStorage.setItem(WIZARD_SEEN_KEY, '1');
    show();
    fireEvent.click(tab()!);
    fireEvent.click(screen.getByText('Pusat Bantuan'));
    const centre = screen.getByRole('dialog', { name: 'Pusat Bantuan' });
    const groups = [...centre.querySelectorAll<HTMLElement>('[data-guide-group]')].map((g) => g.dataset.guideGroup);
    expect(groups).toEqual([
      'Operasional',
      'Produk & Stok',
      'Pelanggan',
      'Laporan & AI',
      'Keuangan',
      'Pajak',
      'Pengaturan',
      'Komunikasi',
      'Workforce (WFM)',
    ]);
    expect(centre.querySelectorAll('[data-guide]')).toHaveLength(78);
    fireEvent.click(centre.querySelector('[data-guide="kds"]')!);
    expect(screen.queryByRole('dialog', { name: 'Pusat Bantuan' })).toBeNull();
    expect(useScreenStore.getState().screen).toBe('kds');
    expect(stepTitle()).toBe('Layar dapur');

    fireEvent.keyDown(document, { key: 'Escape' });
    fireEvent.click(tab()!);
    fireEvent.click(screen.getByText('Pusat Bantuan'));
    fireEvent.click(screen.getByText('Pandu saya menyiapkan toko'));
    expect(useScreenStore.getState().screen).toBe('beranda');
    expect(stepTitle()).toBe('Selamat datang di Quilby 👋');
  });
});
