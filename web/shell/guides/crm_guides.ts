// Guides of the "Pelanggan" screens.
import { guideGroup } from './feature_guide';

export const CRM_GUIDES = guideGroup('Pelanggan', {
  customers: {
    emoji: '👥',
    title: 'Data Pelanggan',
    description: 'Daftar pelanggan, kontak, dan riwayat belanjanya.',
    add: 'customers-add',
    steps: [
      ['Tambah pelanggan', 'Klik tombol yang disorot untuk mendaftarkan pelanggan dengan nama dan nomor WhatsApp.'],
      ['Kenali pelanggan', 'Lihat total belanja, kunjungan terakhir, poin, dan piutang tiap pelanggan.'],
      ['Pakai di kasir', 'Pilih pelanggan saat transaksi agar poin dan riwayatnya tercatat.'],
    ],
  },
  invoices: {
    emoji: '📄',
    title: 'Faktur / Piutang',
    description: 'Tagihan pelanggan dan pembayaran piutang.',
    add: 'invoices-add',
    steps: [
      ['Buat faktur', 'Klik tombol yang disorot untuk membuat faktur bagi pelanggan yang membayar belakangan.'],
      ['Pantau jatuh tempo', 'Faktur yang belum lunas dan lewat jatuh tempo ditandai supaya mudah ditagih.'],
      ['Catat pelunasan', 'Catat pembayaran saat pelanggan melunasi; sisa piutangnya berkurang otomatis.'],
    ],
  },
  loyalty: {
    emoji: '⭐',
    title: 'Program Loyalty',
    description: 'Poin dan tingkatan member untuk pelanggan setia.',
    steps: [
      ['Poin pelanggan', 'Program loyalty memberi poin setiap kali pelanggan berbelanja.'],
      ['Atur aturannya', 'Tentukan berapa rupiah untuk satu poin, nilai tukar poin, dan tingkatan member.'],
      ['Pantau member', 'Lihat pelanggan dengan poin terbanyak dan tawarkan hadiah agar mereka kembali.'],
    ],
  },
  promotions: {
    emoji: '🏷️',
    title: 'Promosi & Diskon',
    description: 'Diskon, kode promo, dan paket hemat.',
    add: 'promotions-add',
    steps: [
      ['Tambah promosi', 'Klik tombol yang disorot untuk membuat diskon, kode promo, atau paket bundling.'],
      ['Atur syaratnya', 'Tentukan periode, minimum belanja, dan produk yang berlaku untuk tiap promosi.'],
      ['Pakai di kasir', 'Promosi aktif dipakai otomatis di kasir, atau lewat kode promo yang diketik kasir.'],
    ],
  },
});
