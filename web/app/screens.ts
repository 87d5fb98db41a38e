// Every screen id the interface knows, with the title its page shows. Pages that exist are
// mapped in screen_pages.tsx; the rest show a plain page with this title.
import { SIDEBAR_MENU } from './menu';

/** Screens opened from other pages or from the help button, not from the menu. */
const OFF_MENU_TITLES: Record<string, string> = {
  support: 'Bantuan & Dukungan',
  employees: 'Akun Pengguna',
  recipes: 'Resep',
  exportData: 'Ekspor Data Supply Chain',
  chatRoom: 'Ruang Chat',
  crmCustomer360: 'Profil Pelanggan 360',
  taxReport: 'Laporan Pajak Tahunan',
  taxFiscalCorrections: 'Koreksi Fiskal',
  taxFixedAssets: 'Aset Tetap',
  taxAnnualRecon: 'Rekonsiliasi Pajak Tahunan',
  taxSptAnnual: 'Draf SPT Tahunan',
};

export const SCREEN_TITLES: Readonly<Record<string, string>> = {
  ...Object.fromEntries(SIDEBAR_MENU.flatMap((g) => g.items.map((e) => [e.id, e.label] as const))),
  ...OFF_MENU_TITLES,
};

export const SCREEN_IDS: readonly string[] = Object.keys(SCREEN_TITLES);

export const HOME_SCREEN = 'beranda';

/** The id a screen value resolves to: an unknown one shows the home dashboard. */
export function resolveScreen(id: string): string {
  return Object.hasOwn(SCREEN_TITLES, id) ? id : HOME_SCREEN;
}
