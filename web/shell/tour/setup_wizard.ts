// The setup wizard: six steps from the home screen through products, categories, the cashier
// and the settings, back home with the shop ready.
import { tourMark, type TourStep } from './tour_step';

export const SETUP_WIZARD_STEPS: readonly TourStep[] = [
  {
    screen: 'beranda',
    title: 'Selamat datang di Quilby 👋',
    body: 'Kami pandu menyiapkan toko Anda dalam beberapa langkah singkat: produk, kategori, kasir, lalu pengaturan.\n\nAnda bisa berhenti kapan saja dan mengulang panduan ini dari tombol **?** di kanan bawah.',
  },
  {
    screen: 'products',
    target: tourMark('products-add'),
    placement: 'bottom',
    title: 'Langkah 1 — Produk',
    body: 'Daftarkan apa yang Anda jual, lengkap dengan harga dan stoknya.\n\nKlik tombol yang disorot untuk menambah **produk pertama** Anda.',
  },
  {
    screen: 'categories',
    title: 'Langkah 2 — Kategori',
    body: 'Kelompokkan produk ke dalam kategori berwarna, misalnya Minuman, Makanan, atau Snack.\n\nDengan kategori, kasir menemukan produk lebih cepat di layar penjualan.',
  },
  {
    screen: 'pos',
    title: 'Langkah 3 — Kasir (POS)',
    body: 'Di layar kasir Anda mencatat penjualan, menerima pembayaran **tunai** atau **QRIS**, dan mencetak struk.\n\nPenjualan tetap tercatat walau internet sedang putus, lalu tersinkron otomatis.',
  },
  {
    screen: 'settings',
    title: 'Langkah 4 — Pengaturan',
    body: 'Atur pajak (**PPN**), tampilan struk, dan metode pembayaran yang Anda terima.\n\nPengaturan ini berlaku untuk semua kasir di outlet Anda.',
  },
  {
    screen: 'beranda',
    title: 'Toko Anda siap! 🎉',
    body: 'Fondasi toko Anda sudah siap: produk, kategori, kasir, dan pengaturan.\n\nSetiap layar punya panduannya sendiri — buka lewat tombol **?** kapan pun Anda butuh.',
  },
];
