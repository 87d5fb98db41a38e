// Guides of the "Laporan & AI" screens.
import { guideGroup } from './feature_guide';

export const REPORTS_GUIDES = guideGroup('Laporan & AI', {
  reports: {
    emoji: '📊',
    title: 'Laporan Penjualan',
    description: 'Penjualan per hari, produk, kasir, dan metode bayar.',
    steps: [
      ['Laporan penjualan', 'Lihat omzet, jumlah transaksi, dan rata-rata belanja dalam periode pilihan.'],
      ['Bandingkan', 'Cek produk terlaris, jam tersibuk, dan metode pembayaran yang paling sering dipakai.'],
      ['Ekspor', 'Unduh laporan ke Excel untuk arsip atau dibagikan ke mitra.'],
    ],
  },
  insights: {
    emoji: '🤖',
    title: 'AI Insights',
    description: 'Temuan otomatis dari data penjualan Anda.',
    steps: [
      ['Temuan otomatis', 'AI membaca data toko dan menyorot hal yang perlu perhatian.'],
      ['Baca rekomendasinya', 'Setiap temuan disertai alasan dan saran tindakan.'],
      ['Tindak lanjuti', 'Pilih saran yang masuk akal dan jalankan, misalnya promo di jam sepi.'],
    ],
  },
  forecast: {
    emoji: '🔮',
    title: 'Prediksi Penjualan',
    description: 'Perkiraan penjualan hari-hari ke depan.',
    steps: [
      ['Perkiraan penjualan', 'Prediksi dibuat dari pola penjualan sebelumnya.'],
      ['Baca rentangnya', 'Perhatikan perkiraan dan rentang naik-turunnya untuk tiap hari.'],
      ['Rencanakan', 'Pakai prediksi untuk menyiapkan stok dan jadwal karyawan.'],
    ],
  },
  reorder: {
    emoji: '🧺',
    title: 'Smart Reorder',
    description: 'Saran belanja ulang sebelum stok habis.',
    steps: [
      ['Saran belanja', 'Smart Reorder menghitung produk yang perlu dibeli lagi dan jumlahnya.'],
      ['Cek alasannya', 'Saran mempertimbangkan sisa stok, kecepatan terjual, dan waktu kirim supplier.'],
      ['Jadikan PO', 'Ubah saran menjadi **Purchase Order** dengan sekali klik.'],
    ],
  },
  segmentation: {
    emoji: '🎯',
    title: 'Segmentasi Pelanggan',
    description: 'Kelompok pelanggan menurut kebiasaan belanja.',
    steps: [
      ['Kelompok pelanggan', 'Pelanggan dikelompokkan otomatis: setia, baru, jarang datang, hampir hilang.'],
      ['Kenali tiap segmen', 'Lihat jumlah dan nilai belanja tiap segmen.'],
      ['Sapa dengan tepat', 'Kirim kampanye WhatsApp khusus untuk segmen tertentu.'],
    ],
  },
  nlquery: {
    emoji: '✨',
    title: 'Quilby AI',
    description: 'Tanya data toko dengan bahasa sehari-hari.',
    steps: [
      [
        'Tanya apa saja',
        'Ketik pertanyaan seperti "produk terlaris minggu ini" dan Quilby AI menjawab dari data Anda.',
      ],
      ['Baca jawabannya', 'Jawaban disertai angka dan tabel pendukung.'],
      ['Tanya lanjutan', 'Lanjutkan dengan pertanyaan berikutnya untuk menggali lebih dalam.'],
    ],
  },
});
