// Guides of the "Pengaturan" screens.
import { guideGroup } from './feature_guide';

export const SETTINGS_GUIDES = guideGroup('Pengaturan', {
  settings: {
    emoji: '⚙️',
    title: 'Pengaturan Umum',
    description: 'Pajak, struk, pembayaran, printer, dan keamanan.',
    steps: [
      ['Pengaturan toko', 'Di sini Anda mengatur pajak, tampilan struk, metode pembayaran, printer, dan keamanan.'],
      ['Periksa tiap bagian', 'Pastikan tarif pajak dan metode pembayaran sesuai yang Anda terima di kasir.'],
      ['Simpan', 'Perubahan berlaku untuk semua kasir setelah disimpan.'],
    ],
  },
  outlets: {
    emoji: '🏪',
    title: 'Kelola Outlet',
    description: 'Cabang usaha, alamat, dan zona waktunya.',
    add: 'outlets-add',
    steps: [
      ['Tambah outlet', 'Klik tombol yang disorot untuk menambah cabang baru.'],
      ['Data outlet', 'Lengkapi alamat, telepon, kode outlet, dan zona waktu tiap cabang.'],
      ['Atur akses', 'Tentukan karyawan mana yang bekerja di outlet itu.'],
    ],
  },
  whatsapp: {
    emoji: '📱',
    title: 'WhatsApp',
    description: 'Hubungkan WhatsApp untuk struk dan pesan pelanggan.',
    steps: [
      ['Hubungkan WhatsApp', 'Kirim struk, pengingat, dan kampanye langsung ke WhatsApp pelanggan.'],
      ['Pilih penyedia', 'Sambungkan WhatsApp Cloud API atau Fonnte sesuai akun yang Anda miliki.'],
      ['Uji kirim', 'Kirim pesan uji untuk memastikan sambungannya berhasil.'],
    ],
  },
  paymentOnboarding: {
    emoji: '💳',
    title: 'Pembayaran Digital',
    description: 'Daftar QRIS dinamis, e-wallet, dan virtual account.',
    steps: [
      [
        'Terima pembayaran digital',
        'Daftarkan usaha Anda agar bisa menerima QRIS dinamis, e-wallet, dan virtual account.',
      ],
      ['Lengkapi data', 'Isi data usaha dan rekening pencairan, lalu unggah dokumen yang diminta.'],
      ['Tunggu verifikasi', 'Setelah disetujui, metode digital langsung muncul di kasir.'],
    ],
  },
  paymentReconciliation: {
    emoji: '🧾',
    title: 'Rekonsiliasi',
    description: 'Cocokkan pembayaran digital dengan pencairan.',
    steps: [
      ['Cocokkan pencairan', 'Pastikan setiap pembayaran digital sudah cair ke rekening Anda.'],
      ['Cek selisih', 'Transaksi yang belum cocok ditandai untuk diperiksa.'],
      ['Tandai beres', 'Tandai transaksi yang sudah dicocokkan.'],
    ],
  },
  paymentTransactions: {
    emoji: '↩️',
    title: 'Transaksi & Refund',
    description: 'Riwayat pembayaran digital dan pengembalian dana.',
    steps: [
      ['Pembayaran digital', 'Lihat semua pembayaran lewat gateway beserta statusnya.'],
      ['Cari transaksi', 'Saring menurut tanggal, metode, atau status.'],
      ['Refund', 'Kembalikan dana pelanggan dari detail transaksi bila diperlukan.'],
    ],
  },
  data: {
    emoji: '🗄️',
    title: 'Kelola Data',
    description: 'Ekspor dan rapikan data usaha.',
    steps: [
      ['Data usaha', 'Unduh salinan data usaha Anda dalam satu file.'],
      ['Pilih isinya', 'Pilih data yang ingin diekspor: produk, pelanggan, transaksi, dan lainnya.'],
      ['Simpan cadangan', 'Simpan file ekspor di tempat aman sebagai cadangan.'],
    ],
  },
});
