// Guides of the "Keuangan" screens.
import { guideGroup } from './feature_guide';

export const FINANCE_GUIDES = guideGroup('Keuangan', {
  accountingDashboard: {
    emoji: '💼',
    title: 'Dashboard Keuangan',
    description: 'Gambaran laba, kas, dan kesehatan keuangan usaha.',
    steps: [
      ['Kesehatan keuangan', 'Dashboard ini merangkum pendapatan, beban, laba, dan posisi kas usaha Anda.'],
      ['Baca indikatornya', 'Bandingkan bulan ini dengan bulan lalu, dan perhatikan margin serta arus kas.'],
      ['Gali lebih dalam', 'Buka **Laba Rugi** atau **Arus Kas** untuk melihat angka di balik ringkasan ini.'],
    ],
  },
  cashTransactions: {
    emoji: '💵',
    title: 'Kas Masuk/Keluar',
    description: 'Catat uang masuk dan keluar di luar penjualan.',
    steps: [
      [
        'Kas di luar penjualan',
        'Catat uang masuk dan keluar yang bukan penjualan: setoran modal, bayar listrik, gaji harian.',
      ],
      ['Pilih akunnya', 'Setiap catatan punya akun dan keterangan supaya laporan keuangan tetap rapi.'],
      ['Cek saldo kas', 'Saldo kas ikut diperbarui dan tercermin di jurnal serta laporan arus kas.'],
    ],
  },
  journals: {
    emoji: '📒',
    title: 'Jurnal Umum',
    description: 'Semua jurnal debit-kredit usaha Anda.',
    steps: [
      ['Catatan akuntansi', 'Jurnal umum berisi setiap transaksi keuangan dalam bentuk debit dan kredit.'],
      ['Jurnal otomatis', 'Penjualan, pembelian, dan payroll membuat jurnalnya sendiri; Anda hanya perlu memeriksa.'],
      ['Jurnal manual', 'Tambahkan jurnal penyesuaian bila perlu. Debit dan kredit harus seimbang sebelum disimpan.'],
    ],
  },
  generalLedger: {
    emoji: '📚',
    title: 'Buku Besar',
    description: 'Mutasi dan saldo setiap akun.',
    steps: [
      ['Mutasi per akun', 'Buku besar mengelompokkan jurnal per akun, lengkap dengan saldo berjalan.'],
      ['Pilih akun', 'Pilih akun dan periode untuk melihat dari mana saldo itu berasal.'],
      ['Telusuri jurnal', 'Klik baris mutasi untuk membuka jurnal asalnya.'],
    ],
  },
  incomeStatement: {
    emoji: '📈',
    title: 'Laba Rugi',
    description: 'Pendapatan, beban, dan laba bersih per periode.',
    steps: [
      ['Untung atau rugi', 'Laporan laba rugi menunjukkan pendapatan dikurangi HPP dan beban dalam satu periode.'],
      ['Perhatikan beban', 'Bandingkan pos beban terbesar dengan periode sebelumnya untuk mencari penghematan.'],
      ['Ekspor laporan', 'Unduh laporan ini untuk dibagikan ke mitra atau konsultan pajak.'],
    ],
  },
  balanceSheet: {
    emoji: '⚖️',
    title: 'Neraca',
    description: 'Aset, kewajiban, dan ekuitas pada satu tanggal.',
    steps: [
      ['Posisi keuangan', 'Neraca memotret aset, kewajiban, dan modal usaha Anda pada tanggal tertentu.'],
      ['Cek keseimbangan', 'Total aset harus sama dengan kewajiban ditambah ekuitas.'],
      ['Pilih tanggal', 'Ubah tanggal neraca untuk membandingkan posisi keuangan dari waktu ke waktu.'],
    ],
  },
  trialBalance: {
    emoji: '🧮',
    title: 'Neraca Saldo',
    description: 'Saldo debit dan kredit semua akun.',
    steps: [
      ['Daftar saldo akun', 'Neraca saldo menampilkan saldo setiap akun sebelum laporan keuangan disusun.'],
      ['Pastikan seimbang', 'Total debit dan kredit harus sama; selisih berarti ada jurnal yang perlu diperiksa.'],
      ['Sebelum tutup buku', 'Periksa neraca saldo sebelum menutup periode di **Tutup Periode**.'],
    ],
  },
  cogs: {
    emoji: '🎯',
    title: 'COGS & BEP Target',
    description: 'Harga pokok penjualan dan target titik impas.',
    steps: [
      ['Modal per penjualan', 'Halaman ini menghitung HPP (COGS) dan berapa omzet yang dibutuhkan untuk balik modal.'],
      ['Isi biaya operasional', 'Masukkan biaya tetap bulanan seperti sewa dan gaji agar target BEP akurat.'],
      ['Pantau target', 'Bandingkan omzet berjalan dengan target BEP; beranda juga menampilkannya.'],
    ],
  },
  cashFlow: {
    emoji: '🌊',
    title: 'Arus Kas',
    description: 'Dari mana uang datang dan ke mana perginya.',
    steps: [
      ['Aliran uang', 'Arus kas memisahkan kas dari kegiatan operasi, investasi, dan pendanaan.'],
      ['Cari kebocoran', 'Perhatikan pengeluaran operasional yang tumbuh lebih cepat dari penerimaan.'],
      ['Rencanakan kas', 'Pakai angka ini untuk memastikan kas cukup untuk belanja stok dan gaji bulan depan.'],
    ],
  },
  bankReconciliation: {
    emoji: '🏦',
    title: 'Rekonsiliasi Bank',
    description: 'Cocokkan mutasi rekening dengan catatan kas.',
    steps: [
      ['Cocokkan dengan bank', 'Rekonsiliasi memastikan saldo di sistem sama dengan saldo rekening bank.'],
      ['Tandai yang cocok', 'Cocokkan setiap mutasi bank dengan transaksi di sistem; sisanya perlu diperiksa.'],
      ['Selesaikan selisih', 'Catat biaya bank atau transaksi yang terlewat agar saldo seimbang.'],
    ],
  },
  budget: {
    emoji: '🗂️',
    title: 'Anggaran vs Aktual',
    description: 'Bandingkan rencana anggaran dengan realisasinya.',
    steps: [
      ['Rencana keuangan', 'Tetapkan anggaran per akun untuk setiap bulan.'],
      ['Bandingkan realisasi', 'Lihat akun mana yang melebihi anggaran dan seberapa besar selisihnya.'],
      ['Sesuaikan rencana', 'Perbarui anggaran bulan berikutnya berdasarkan realisasi yang Anda lihat.'],
    ],
  },
  chartOfAccounts: {
    emoji: '🗃️',
    title: 'Bagan Akun',
    description: 'Daftar akun yang dipakai semua catatan keuangan.',
    steps: [
      ['Daftar akun', 'Bagan akun adalah kerangka pembukuan: aset, kewajiban, ekuitas, pendapatan, dan beban.'],
      ['Akun bawaan', 'Akun sistem sudah disiapkan untuk penjualan, pajak, dan payroll; sebaiknya tidak diubah.'],
      ['Tambah akun', 'Buat akun baru bila usaha Anda punya pos khusus, misalnya beban pemasaran online.'],
    ],
  },
  fiscalClose: {
    emoji: '🔒',
    title: 'Tutup Periode',
    description: 'Kunci pembukuan bulan yang sudah selesai.',
    steps: [
      ['Tutup buku', 'Menutup periode mengunci jurnal bulan tersebut agar angkanya tidak berubah lagi.'],
      ['Periksa dulu', 'Pastikan neraca saldo seimbang dan rekonsiliasi bank selesai sebelum menutup.'],
      ['Kunci periode', 'Tutup periode setelah yakin; laporan bulan itu menjadi acuan tetap.'],
    ],
  },
});
