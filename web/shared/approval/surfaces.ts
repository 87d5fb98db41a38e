// Every action that sits behind the approval gate, with the phrase that completes the gate's
// sentences ("… untuk menghapus produk permanen perlu PIN …") and the page that asks.
export interface ApprovalSurfaceRow {
  surfaces: readonly string[];
  actionPhrases: readonly string[];
  page: string;
}

export const APPROVAL_SURFACE_TABLE: readonly ApprovalSurfaceRow[] = [
  {
    surfaces: ['products.delete'],
    actionPhrases: ['menghapus produk permanen', 'menonaktifkan produk'],
    page: 'products',
  },
  { surfaces: ['products.activate'], actionPhrases: ['mengaktifkan produk'], page: 'products' },
  { surfaces: ['products.export'], actionPhrases: ['mengekspor data produk'], page: 'products' },
  { surfaces: ['products.upload_image'], actionPhrases: ['mengunggah gambar produk'], page: 'products' },
  { surfaces: ['products.save'], actionPhrases: ['menambah produk', 'menyimpan produk'], page: 'products' },
  { surfaces: ['inventory.export'], actionPhrases: ['mengekspor data inventori'], page: 'inventory' },
  { surfaces: ['inventory.adjust'], actionPhrases: ['menyesuaikan stok'], page: 'inventory' },
  { surfaces: ['inventory.reorder_config'], actionPhrases: ['mengatur minimum stok'], page: 'inventory' },
  { surfaces: ['employees.shift.open'], actionPhrases: ['membuka shift'], page: 'employees' },
  { surfaces: ['employees.shift.close'], actionPhrases: ['menutup shift'], page: 'employees' },
  { surfaces: ['employees.deactivate'], actionPhrases: ['menonaktifkan karyawan'], page: 'employees' },
  { surfaces: ['employees.delete'], actionPhrases: ['menghapus karyawan permanen'], page: 'employees' },
  { surfaces: ['employees.shift.export'], actionPhrases: ['mengekspor riwayat shift'], page: 'employees' },
  { surfaces: ['employees.create'], actionPhrases: ['menambah karyawan'], page: 'employees' },
  { surfaces: ['settings.modules.save'], actionPhrases: ['menyimpan modul aktif'], page: 'settings' },
  { surfaces: ['settings.receipt.save'], actionPhrases: ['menyimpan template struk'], page: 'settings' },
  { surfaces: ['settings.payment.save'], actionPhrases: ['menyimpan metode pembayaran'], page: 'settings' },
  { surfaces: ['settings.qris.upload'], actionPhrases: ['mengunggah QRIS toko'], page: 'settings' },
  { surfaces: ['settings.qris.delete'], actionPhrases: ['menghapus QRIS toko'], page: 'settings' },
  { surfaces: ['settings.loyalty.save'], actionPhrases: ['menyimpan konfigurasi loyalty'], page: 'settings' },
  { surfaces: ['settings.comp.save'], actionPhrases: ['menyimpan pengaturan complimentary'], page: 'settings' },
  { surfaces: ['settings.offline.reseed'], actionPhrases: ['sync ulang seluruh data'], page: 'settings' },
  { surfaces: ['data.export'], actionPhrases: ['mengekspor data'], page: 'data export' },
  {
    surfaces: ['promotions.save'],
    actionPhrases: ['menyimpan perubahan promosi', 'membuat promosi baru'],
    page: 'promotions',
  },
  { surfaces: ['promotions.delete'], actionPhrases: ['menghapus promosi'], page: 'promotions' },
  {
    surfaces: ['promotions.toggle_active'],
    actionPhrases: ['menonaktifkan promosi', 'mengaktifkan promosi'],
    page: 'promotions',
  },
  { surfaces: ['whatsapp.blast_promo'], actionPhrases: ['blast promo via WhatsApp'], page: 'whatsapp' },
  { surfaces: ['whatsapp.send_custom'], actionPhrases: ['mengirim pesan WhatsApp'], page: 'whatsapp' },
  {
    surfaces: ['whatsapp.send_points_expiry'],
    actionPhrases: ['mengirim notifikasi poin kadaluarsa'],
    page: 'whatsapp',
  },
  { surfaces: ['whatsapp.settings'], actionPhrases: ['mengubah pengaturan WhatsApp'], page: 'whatsapp' },
  {
    surfaces: ['whatsapp.template_save'],
    actionPhrases: ['mengubah template WhatsApp', 'membuat template WhatsApp'],
    page: 'whatsapp',
  },
  { surfaces: ['whatsapp.template_delete'], actionPhrases: ['menghapus template WhatsApp'], page: 'whatsapp' },
  { surfaces: ['outlets.delete'], actionPhrases: ['menonaktifkan outlet'], page: 'outlets' },
  {
    surfaces: ['outlets.update', 'outlets.create'],
    actionPhrases: ['menyimpan perubahan outlet', 'menambah outlet'],
    page: 'outlets',
  },
];

export const APPROVAL_SURFACES: readonly string[] = APPROVAL_SURFACE_TABLE.flatMap((row) => row.surfaces);

export const DEFAULT_ACTION_PHRASE = 'melakukan perubahan';
