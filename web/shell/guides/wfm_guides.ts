// Guides of the "Workforce (WFM)" screens.
import { guideGroup } from './feature_guide';

export const WFM_GUIDES = guideGroup('Workforce (WFM)', {
  wfmEmployees: {
    emoji: '🧑‍💼',
    title: 'Karyawan (WFM)',
    description: 'Data karyawan, kontrak, dan gaji.',
    add: 'employees-add',
    steps: [
      ['Tambah karyawan', 'Klik tombol yang disorot untuk mendaftarkan karyawan baru langkah demi langkah.'],
      ['Data lengkap', 'Simpan kontrak, status pajak, outlet, dan riwayat gaji setiap karyawan.'],
      ['Akses aplikasi', 'Beri karyawan akun dan PIN agar bisa absen dan memakai kasir.'],
    ],
  },
  wfmShift: {
    emoji: '🗓️',
    title: 'Jadwal Kerja',
    description: 'Susun jadwal shift mingguan.',
    steps: [
      ['Jadwal shift', 'Susun siapa bekerja kapan dan di outlet mana.'],
      ['Pakai template', 'Gunakan template shift supaya jadwal mingguan cepat dibuat.'],
      ['Tukar shift', 'Karyawan bisa mengajukan tukar shift; Anda tinggal menyetujui.'],
    ],
  },
  wfmAttendance: {
    emoji: '🕘',
    title: 'Laporan Absensi',
    description: 'Kehadiran, keterlambatan, dan lokasi absen.',
    steps: [
      ['Kehadiran tim', 'Lihat jam masuk dan pulang setiap karyawan.'],
      ['Perhatikan terlambat', 'Keterlambatan dan absen di luar area outlet ditandai.'],
      ['Ekspor', 'Unduh laporan absensi sebagai dasar penggajian.'],
    ],
  },
  wfmAttendanceSettings: {
    emoji: '📍',
    title: 'Pengaturan Absensi',
    description: 'Area absen dan aturan keterlambatan.',
    steps: [
      ['Aturan absen', 'Tentukan bagaimana karyawan boleh absen.'],
      ['Atur area', 'Tetapkan titik lokasi dan radius outlet agar absen hanya sah di tempat kerja.'],
      ['Toleransi', 'Atur toleransi keterlambatan dan jam kerja standar.'],
    ],
  },
  wfmPayroll: {
    emoji: '💰',
    title: 'Payroll',
    description: 'Hitung dan bayar gaji karyawan.',
    steps: [
      ['Penggajian', 'Payroll menghitung gaji dari absensi, lembur, potongan, BPJS, dan PPh 21.'],
      ['Periksa slip', 'Cek rincian tiap slip gaji sebelum disetujui.'],
      ['Setujui dan bayar', 'Setelah disetujui, jurnal gaji tercatat otomatis di pembukuan.'],
    ],
  },
  wfmLeave: {
    emoji: '🏖️',
    title: 'Cuti & Izin',
    description: 'Pengajuan cuti dan izin karyawan.',
    steps: [
      ['Pengajuan cuti', 'Karyawan mengajukan cuti atau izin dari aplikasi.'],
      ['Cek sisa cuti', 'Lihat sisa jatah cuti dan jadwal tim sebelum memutuskan.'],
      ['Setujui atau tolak', 'Berikan keputusan; karyawan langsung mendapat notifikasi.'],
    ],
  },
  wfmLeaveTypes: {
    emoji: '🗂️',
    title: 'Jenis Cuti',
    description: 'Macam cuti dan jatahnya.',
    steps: [
      ['Jenis cuti', 'Atur macam cuti yang berlaku: tahunan, sakit, melahirkan, dan lainnya.'],
      ['Jatah per tahun', 'Tentukan jatah hari dan apakah cuti itu tetap dibayar.'],
      ['Berlaku otomatis', 'Jenis cuti ini muncul di formulir pengajuan karyawan.'],
    ],
  },
  wfmBPJS: {
    emoji: '🩺',
    title: 'BPJS',
    description: 'Iuran BPJS Kesehatan dan Ketenagakerjaan.',
    steps: [
      ['Iuran BPJS', 'Hitung iuran BPJS bagian perusahaan dan karyawan setiap bulan.'],
      ['Cek pesertanya', 'Pastikan semua karyawan yang wajib sudah terdaftar.'],
      ['Rekap setoran', 'Unduh rekap untuk setoran iuran bulanan.'],
    ],
  },
  wfmTHR: {
    emoji: '🎉',
    title: 'THR',
    description: 'Tunjangan hari raya karyawan.',
    steps: [
      ['Tunjangan hari raya', 'Hitung THR sesuai masa kerja setiap karyawan.'],
      ['Periksa hitungan', 'Karyawan dengan masa kerja kurang dari setahun mendapat THR proporsional.'],
      ['Bayarkan', 'Setujui pembayaran THR sebelum batas waktunya.'],
    ],
  },
  wfmPesangon: {
    emoji: '📜',
    title: 'Pesangon',
    description: 'Hitung pesangon saat hubungan kerja berakhir.',
    steps: [
      ['Pesangon', 'Hitung uang pesangon, penghargaan masa kerja, dan penggantian hak.'],
      ['Pilih alasannya', 'Besarnya tergantung alasan berakhirnya hubungan kerja.'],
      ['Surat', 'Cetak surat keterangan beserta rincian perhitungannya.'],
    ],
  },
  nationalHolidays: {
    emoji: '🇮🇩',
    title: 'Hari Libur Nasional',
    description: 'Kalender libur nasional dan cuti bersama.',
    steps: [
      ['Kalender libur', 'Daftar hari libur nasional dipakai untuk jadwal kerja dan hitungan lembur.'],
      ['Ambil dari kalender resmi', 'Muat daftar libur tahun berjalan dari kalender resmi.'],
      ['Tambah libur toko', 'Tambahkan libur khusus toko Anda bila ada.'],
    ],
  },
  rolePermissions: {
    emoji: '🔐',
    title: 'Role & Permission',
    description: 'Atur siapa boleh melihat dan mengubah apa.',
    steps: [
      ['Peran dan hak akses', 'Setiap peran punya daftar izin yang menentukan menu dan aksi yang terbuka.'],
      ['Cek peran bawaan', 'Peran bawaan seperti Kasir dan Manager sudah siap; sesuaikan bila perlu.'],
      ['Buat peran baru', 'Buat peran khusus lalu pilih izinnya satu per satu.'],
    ],
  },
  auditLog: {
    emoji: '🕵️',
    title: 'Audit Log',
    description: 'Jejak semua perubahan penting.',
    steps: [
      ['Jejak perubahan', 'Audit log mencatat siapa mengubah apa dan kapan.'],
      ['Saring', 'Cari menurut pengguna, jenis aksi, atau tanggal.'],
      ['Ekspor', 'Unduh log bila perlu diperiksa lebih lanjut.'],
    ],
  },
});
