// The tabs of the settings page and who sees each. "Owner" is the role name exactly as
// written; an admin holds "admin.all" (the permissions arrive as a list or its JSON text).
import type { User } from '../../cloud/entities';
import { parsePermissions } from '../../shared/menu_rules';

export type SettingsTabId =
  'appearance' | 'receipt' | 'printer' | 'payment' | 'qris' | 'loyalty' | 'comp' | 'modul' | 'pin' | '2fa' | 'offline';

export type TabAudience = 'everyone' | 'owner' | 'owner_or_admin';

export interface SettingsTab {
  id: SettingsTabId;
  label: string;
  description: string;
  audience: TabAudience;
}

export const SETTINGS_TABS: readonly SettingsTab[] = [
  { id: 'appearance', label: 'Tampilan', description: 'Tema terang / gelap', audience: 'everyone' },
  { id: 'receipt', label: 'Template Struk', description: 'Nama toko, alamat, footer', audience: 'everyone' },
  { id: 'printer', label: 'Printer', description: 'COM port, lebar kertas, test', audience: 'everyone' },
  { id: 'payment', label: 'Metode Pembayaran', description: 'Aktifkan/nonaktifkan metode', audience: 'everyone' },
  { id: 'qris', label: 'QRIS Toko', description: 'Upload QR untuk kasir', audience: 'everyone' },
  { id: 'loyalty', label: 'Program Loyalty', description: 'Poin, tier, rewards', audience: 'everyone' },
  { id: 'comp', label: 'Complimentary', description: 'Limit + kategori transaksi gratis', audience: 'owner' },
  { id: 'modul', label: 'Modul', description: 'Sesuaikan menu dengan jenis usaha', audience: 'owner' },
  { id: 'pin', label: 'PIN Keamanan', description: 'Atur/ubah PIN akses Owner', audience: 'owner' },
  { id: '2fa', label: 'Keamanan (2FA)', description: 'Verifikasi 2 langkah login', audience: 'owner_or_admin' },
  { id: 'offline', label: 'Offline & Sync', description: 'Status sync, device, storage', audience: 'everyone' },
];

export function isOwner(user: User | null | undefined): boolean {
  return user?.role_name === 'Owner';
}

export function isAdmin(user: User | null | undefined): boolean {
  return parsePermissions(user?.permissions).has('admin.all');
}

export function visibleTabs(user: User | null | undefined): SettingsTab[] {
  const owner = isOwner(user);
  const admin = isAdmin(user);
  return SETTINGS_TABS.filter((t) => t.audience === 'everyone' || (t.audience === 'owner' ? owner : owner || admin));
}
