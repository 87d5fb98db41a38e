// Guides of the "Operasional" screens.
import { guideGroup } from './feature_guide';

export const OPS_GUIDES = guideGroup('Operasional', {
  beranda: {
    emoji: '🏠',
    title: 'Beranda',
    description: 'Ringkasan toko hari ini dalam satu layar.',
    steps: [
      [
        'Beranda toko Anda',
        'Beranda merangkum penjualan **hari ini** dibanding kemarin, tren tujuh hari, dan kabar tim.',
      ],
      [
        'Baca angkanya',
        'Kartu omzet dan jumlah transaksi menunjukkan naik-turunnya penjualan. Grafik tren membantu melihat hari ramai dan sepi.',
      ],
      ['Langkah berikutnya', 'Pakai **tautan cepat** di bawah untuk langsung ke kasir, laporan, atau stok.'],
    ],
  },
  pos: {
    emoji: '🛒',
    title: 'Kasir (POS)',
    description: 'Catat penjualan dan terima pembayaran, online maupun offline.',
    steps: [
      [
        'Layar kasir',
        'Di sini Anda mencatat penjualan. Semua tetap tersimpan walau internet putus, lalu tersinkron otomatis.',
      ],
      [
        'Pilih produk',
        'Ketuk produk di grid untuk menambah ke keranjang. Atur jumlah, pelanggan, dan jenis pesanan di panel kanan.',
      ],
      [
        'Terima pembayaran',
        'Tekan **Bayar**, pilih tunai, QRIS, kartu, atau piutang, lalu cetak struk. Jangan lupa buka shift sebelum mulai berjualan.',
      ],
    ],
  },
  orders: {
    emoji: '🧾',
    title: 'Riwayat Transaksi',
    description: 'Cari transaksi, lanjutkan pesanan, void, dan refund.',
    steps: [
      ['Semua transaksi', 'Riwayat Transaksi menampilkan penjualan outlet, yang terbaru di atas.'],
      [
        'Cari dan saring',
        'Cari nomor struk atau nama pelanggan, dan saring menurut status. Buka satu transaksi untuk melihat detail dan mencetak ulang struk.',
      ],
      [
        'Koreksi bila perlu',
        'Void atau refund dilakukan dari detail transaksi dan butuh persetujuan **PIN** atau persetujuan jarak jauh.',
      ],
    ],
  },
  compReport: {
    emoji: '🎁',
    title: 'Laporan Complimentary',
    description: 'Transaksi gratis: siapa memberi, siapa menyetujui, dan alasannya.',
    steps: [
      [
        'Transaksi gratis',
        'Laporan ini mengumpulkan transaksi yang ditandai **gratis** (entertainment, keluarga, sample) yang dikecualikan dari pajak.',
      ],
      [
        'Periksa detailnya',
        'Lihat kasir, shift, penyetuju PIN, dan alasan tiap transaksi, serta ringkasan per kategori dan per hari.',
      ],
      [
        'Atur periodenya',
        'Ubah tanggal **Dari** dan **Sampai**, lalu tekan **Terapkan** untuk membandingkan periode lain.',
      ],
    ],
  },
  onlineOrders: {
    emoji: '🛵',
    title: 'Pesanan Online',
    description: 'Pesanan GoFood, GrabFood, dan ShopeeFood di satu tempat.',
    steps: [
      [
        'Pesanan dari aplikasi',
        'Pesanan dari platform pesan-antar masuk ke sini tanpa perlu membuka tablet masing-masing.',
      ],
      [
        'Pantau statusnya',
        'Setiap pesanan menunjukkan platform, isi pesanan, dan statusnya. Layar ini memuat ulang sendiri setiap beberapa detik.',
      ],
      ['Proses pesanan', 'Terima dan siapkan pesanan, lalu tandai siap saat kurir datang.'],
    ],
  },
  tables: {
    emoji: '🍽️',
    title: 'Meja (F&B)',
    description: 'Denah meja, status meja, dan pemesanan lewat QR.',
    steps: [
      ['Denah meja', 'Lihat meja mana yang kosong, terisi, atau perlu dibersihkan dalam satu denah.'],
      ['Buka meja', 'Pilih meja untuk melihat pesanannya, menambah item, atau melanjutkan pembayaran di kasir.'],
      ['QR meja', 'Cetak **kartu QR** tiap meja agar tamu bisa memesan sendiri dari ponsel.'],
    ],
  },
  kds: {
    emoji: '👨‍🍳',
    title: 'Dapur (KDS)',
    description: 'Layar dapur untuk pesanan yang harus disiapkan.',
    steps: [
      ['Layar dapur', 'Pesanan dine-in dari kasir dan meja muncul di sini secara langsung untuk tim dapur.'],
      ['Urutan pesanan', 'Pesanan terlama ada di depan. Perhatikan catatan khusus dan waktu tunggu tiap pesanan.'],
      ['Tandai selesai', 'Tandai item atau pesanan yang sudah siap agar pelayan tahu kapan harus mengantar.'],
    ],
  },
  reservations: {
    emoji: '📅',
    title: 'Reservasi',
    description: 'Catat dan kelola pemesanan meja tamu.',
    add: 'reservations-add',
    steps: [
      [
        'Tambah reservasi',
        'Klik tombol yang disorot untuk mencatat reservasi baru: nama tamu, jumlah orang, tanggal, dan jam.',
      ],
      [
        'Jadwal reservasi',
        'Daftar reservasi menunjukkan siapa yang datang hari ini dan hari-hari berikutnya beserta statusnya.',
      ],
      [
        'Saat tamu datang',
        'Konfirmasi kedatangan tamu dan siapkan mejanya, atau batalkan bila tamu tidak jadi datang.',
      ],
    ],
  },
});
