// Guides of the "Pajak" screens.
import { guideGroup } from './feature_guide';

export const TAX_GUIDES = guideGroup('Pajak', {
  taxDashboard: {
    emoji: '🏛️',
    title: 'Dashboard Pajak',
    description: 'Ringkasan kewajiban pajak usaha per bulan.',
    steps: [
      ['Ringkasan pajak', 'Dashboard pajak merangkum PPN, PB1, dan PPh usaha Anda setiap bulan.'],
      ['Perhatikan tenggat', 'Lihat bulan mana yang belum dibayar atau belum dilaporkan.'],
      ['Lihat detail', 'Buka **Detail Pajak** untuk rincian perhitungan per bulan.'],
    ],
  },
  taxDetail: {
    emoji: '🔍',
    title: 'Detail Pajak',
    description: 'Rincian perhitungan pajak satu periode.',
    steps: [
      ['Rincian per periode', 'Lihat dasar pengenaan, tarif, dan pajak terutang untuk satu bulan.'],
      ['Periksa sumbernya', 'Cocokkan angka dengan penjualan dan pembelian pada periode itu.'],
      ['Tandai status', 'Catat tanggal bayar dan lapor setelah pajak disetor.'],
    ],
  },
  payrollTax: {
    emoji: '👔',
    title: 'PPh 21 Karyawan',
    description: 'Potongan PPh 21 dari gaji karyawan.',
    steps: [
      ['PPh 21', 'Halaman ini menghitung PPh 21 tiap karyawan dari gaji dan status pajaknya.'],
      ['Cek status PTKP', 'Pastikan status PTKP karyawan benar agar potongannya tepat.'],
      ['Unduh rekap', 'Unduh rekap bulanan untuk pelaporan PPh 21.'],
    ],
  },
  deductible: {
    emoji: '🧾',
    title: 'Biaya Pengurang',
    description: 'Biaya yang boleh mengurangi penghasilan kena pajak.',
    steps: [
      ['Biaya pengurang', 'Catat biaya usaha yang boleh mengurangi penghasilan kena pajak.'],
      ['Simpan buktinya', 'Lengkapi setiap biaya dengan bukti supaya aman saat diperiksa.'],
      ['Lihat dampaknya', 'Perhatikan berapa pajak yang berkurang dari biaya yang tercatat.'],
    ],
  },
  taxOptimizer: {
    emoji: '💡',
    title: 'Optimasi Pajak',
    description: 'Saran legal untuk menghemat pajak.',
    steps: [
      ['Hemat pajak secara legal', 'Optimasi pajak membandingkan skema yang berlaku untuk usaha Anda.'],
      ['Baca sarannya', 'Setiap saran menunjukkan perkiraan penghematan dan syaratnya.'],
      ['Diskusikan', 'Bicarakan saran ini dengan konsultan pajak sebelum menerapkannya.'],
    ],
  },
  taxExport: {
    emoji: '📤',
    title: 'Ekspor Data Pajak',
    description: 'Unduh data untuk pelaporan pajak.',
    steps: [
      ['Data untuk lapor', 'Ekspor data penjualan, pembelian, dan pajak dalam format siap olah.'],
      ['Pilih periode', 'Tentukan bulan atau tahun yang ingin diekspor.'],
      ['Unduh file', 'Simpan file dan serahkan ke konsultan atau unggah ke aplikasi pelaporan.'],
    ],
  },
  taxSettings: {
    emoji: '🧷',
    title: 'Pengaturan Pajak',
    description: 'NPWP, jenis pajak, dan tarifnya.',
    steps: [
      ['Identitas pajak', 'Isi NPWP dan status usaha Anda sebagai dasar semua perhitungan pajak.'],
      ['Jenis dan tarif', 'Pilih PPN atau PB1 dan tarifnya, serta apakah harga sudah termasuk pajak.'],
      ['Simpan', 'Pengaturan ini dipakai kasir dan semua laporan pajak.'],
    ],
  },
});
