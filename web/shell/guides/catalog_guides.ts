// Guides of the "Produk & Stok" screens.
import { guideGroup } from './feature_guide';

export const CATALOG_GUIDES = guideGroup('Produk & Stok', {
  products: {
    emoji: '📦',
    title: 'Kelola Produk',
    description: 'Daftar produk, varian, harga, dan foto.',
    add: 'products-add',
    steps: [
      [
        'Tambah produk',
        'Klik tombol yang disorot untuk menambah produk: nama, kategori, harga jual, harga modal, dan foto.',
      ],
      ['Cek daftar produk', 'Cari produk, saring per kategori, dan lihat stok serta harga tiap varian dalam tabel.'],
      [
        'Rapikan katalog',
        'Ubah harga atau nonaktifkan produk yang tidak dijual lagi. Perubahan sampai ke kasir pada sinkronisasi berikutnya.',
      ],
    ],
  },
  categories: {
    emoji: '🏷️',
    title: 'Kategori',
    description: 'Kelompokkan produk dengan warna agar kasir cepat menemukannya.',
    add: 'categories-add',
    steps: [
      ['Tambah kategori', 'Klik tombol yang disorot untuk membuat kategori baru dengan nama dan warnanya.'],
      [
        'Atur urutan',
        'Angka urutan menentukan posisi kategori di layar kasir; yang paling sering dijual taruh paling depan.',
      ],
      ['Pakai di produk', 'Pilih kategori ini saat menambah atau mengubah produk di **Kelola Produk**.'],
    ],
  },
  inventory: {
    emoji: '📊',
    title: 'Stok Produk',
    description: 'Jumlah stok tiap produk per outlet dan riwayat pergerakannya.',
    steps: [
      ['Stok per outlet', 'Halaman ini menunjukkan sisa stok setiap varian di outlet yang sedang dipilih.'],
      [
        'Perhatikan stok menipis',
        'Produk yang mendekati batas minimum ditandai, supaya Anda sempat belanja ulang sebelum habis.',
      ],
      [
        'Sesuaikan stok',
        'Catat barang masuk, rusak, atau koreksi lewat **penyesuaian stok**; setiap perubahan tercatat di riwayat.',
      ],
    ],
  },
  stockOpname: {
    emoji: '📋',
    title: 'Stock Opname',
    description: 'Hitung stok fisik dan bandingkan dengan catatan sistem.',
    steps: [
      ['Hitung stok fisik', 'Stock opname mencocokkan jumlah barang di rak dengan catatan sistem.'],
      [
        'Isi hasil hitungan',
        'Buat sesi opname, cetak lembar hitung, lalu isi jumlah fisik tiap produk. Selisihnya terlihat langsung.',
      ],
      ['Selesaikan sesi', 'Setelah ditinjau, selesaikan sesi agar stok sistem diperbarui sesuai hitungan fisik.'],
    ],
  },
  stockTransfer: {
    emoji: '🔁',
    title: 'Transfer Outlet',
    description: 'Pindahkan stok antar outlet dengan tercatat.',
    steps: [
      ['Pindah stok', 'Transfer mencatat barang yang dikirim dari satu outlet ke outlet lain.'],
      [
        'Buat transfer',
        'Pilih outlet asal dan tujuan, lalu produk dan jumlahnya. Stok asal berkurang saat barang dikirim.',
      ],
      ['Terima barang', 'Outlet tujuan mengonfirmasi penerimaan agar stoknya bertambah sesuai jumlah yang datang.'],
    ],
  },
  ingredients: {
    emoji: '🥬',
    title: 'Bahan Baku',
    description: 'Bahan baku, satuannya, dan pergerakan stoknya.',
    add: 'ingredients-add',
    steps: [
      ['Tambah bahan baku', 'Klik tombol yang disorot untuk mendaftarkan bahan baku beserta satuan dan harga belinya.'],
      ['Pantau pemakaian', 'Stok bahan baku berkurang mengikuti resep setiap kali produk terjual.'],
      ['Hubungkan ke resep', 'Susun resep produk dari bahan baku ini supaya HPP (COGS) terhitung otomatis.'],
    ],
  },
  suppliers: {
    emoji: '🚚',
    title: 'Supplier',
    description: 'Data pemasok untuk belanja dan purchase order.',
    steps: [
      ['Daftar supplier', 'Simpan kontak pemasok Anda di satu tempat: nama, telepon, alamat, dan syarat pembayaran.'],
      ['Cek riwayat', 'Buka supplier untuk melihat purchase order yang pernah dibuat kepadanya.'],
      ['Belanja lebih cepat', 'Pilih supplier ini saat membuat **Purchase Order** berikutnya.'],
    ],
  },
  purchaseOrders: {
    emoji: '🛍️',
    title: 'Purchase Order',
    description: 'Pesan barang ke supplier dan catat penerimaannya.',
    steps: [
      ['Pesanan ke supplier', 'Purchase order (PO) adalah pesanan resmi Anda kepada supplier.'],
      ['Buat dan kirim PO', 'Pilih supplier dan barangnya, lalu kirim dokumen PO lewat WhatsApp atau cetak.'],
      ['Terima barang', 'Saat barang datang, tandai PO diterima agar stok bertambah dan tagihannya bisa dibayar.'],
    ],
  },
  supplies: {
    emoji: '🧻',
    title: 'Perlengkapan',
    description: 'Barang habis pakai operasional seperti kemasan dan alat kebersihan.',
    steps: [
      ['Perlengkapan toko', 'Catat barang habis pakai yang bukan untuk dijual: kantong, cup, tisu, sabun.'],
      ['Pantau jumlahnya', 'Lihat sisa tiap perlengkapan dan batas minimumnya agar tidak kehabisan di jam ramai.'],
      ['Catat pemakaian', 'Perbarui jumlah saat perlengkapan dipakai atau dibeli lagi.'],
    ],
  },
  equipment: {
    emoji: '🛠️',
    title: 'Peralatan',
    description: 'Aset peralatan dan jadwal perawatannya.',
    steps: [
      ['Peralatan toko', 'Daftarkan peralatan seperti mesin kopi, kulkas, dan printer beserta lokasinya.'],
      ['Jadwal perawatan', 'Perhatikan tanggal perawatan berikutnya supaya alat tidak rusak di tengah operasional.'],
      ['Catat perawatan', 'Tambahkan catatan setiap kali alat diservis atau diperbaiki.'],
    ],
  },
});
