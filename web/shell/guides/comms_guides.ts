// Guides of the "Komunikasi" screens.
import { guideGroup } from './feature_guide';

export const COMMS_GUIDES = guideGroup('Komunikasi', {
  chat: {
    emoji: '💬',
    title: 'Chat',
    description: 'Obrolan tim per outlet, per divisi, atau pribadi.',
    steps: [
      ['Chat tim', 'Ngobrol dengan tim tanpa grup WhatsApp pribadi: per outlet, per divisi, atau empat mata.'],
      ['Buka percakapan', 'Pilih ruang chat untuk membaca pesan; angka merah menandai pesan yang belum dibaca.'],
      ['Mulai chat baru', 'Buat grup atau chat pribadi baru, lalu kirim teks, foto, atau pesan suara.'],
    ],
  },
  quickTasks: {
    emoji: '✅',
    title: 'Tugas',
    description: 'Tugas singkat untuk tim dengan tenggat dan penanggung jawab.',
    steps: [
      ['Tugas harian', 'Beri tugas singkat ke anggota tim, misalnya cek stok es batu sebelum jam makan siang.'],
      ['Pantau progres', 'Lihat tugas yang masih berjalan, yang terlambat, dan yang sudah selesai.'],
      ['Buat tugas', 'Tambahkan tugas baru dengan penanggung jawab dan tenggat waktunya.'],
    ],
  },
  announcements: {
    emoji: '📢',
    title: 'Pengumuman',
    description: 'Kabar penting untuk seluruh tim.',
    add: 'announcements-add',
    steps: [
      ['Buat pengumuman', 'Klik tombol yang disorot untuk menulis pengumuman bagi tim.'],
      ['Siapa sudah membaca', 'Lihat siapa yang sudah membaca pengumuman dan siapa yang belum.'],
      ['Sematkan yang penting', 'Pengumuman terbaru juga tampil di beranda semua anggota tim.'],
    ],
  },
  shiftHandover: {
    emoji: '🤝',
    title: 'Handover',
    description: 'Serah terima catatan antar shift.',
    steps: [
      [
        'Serah terima shift',
        'Tinggalkan catatan untuk shift berikutnya: stok menipis, pesanan tertunda, atau kendala alat.',
      ],
      ['Baca catatan masuk', 'Shift berikutnya membaca dan mengonfirmasi catatan saat mulai bekerja.'],
      ['Tulis handover', 'Buat catatan handover sebelum menutup shift Anda.'],
    ],
  },
  archivedRooms: {
    emoji: '🗄️',
    title: 'Riwayat Grup',
    description: 'Grup chat yang sudah diarsipkan.',
    steps: [
      ['Arsip grup', 'Grup chat yang tidak aktif lagi disimpan di sini beserta isinya.'],
      ['Cari riwayat', 'Buka grup lama untuk mencari keputusan atau pesan yang pernah dikirim.'],
      ['Aktifkan lagi', 'Pulihkan grup bila tim perlu memakainya kembali.'],
    ],
  },
  kudos: {
    emoji: '🌟',
    title: 'Apresiasi',
    description: 'Beri pujian untuk rekan kerja.',
    steps: [
      ['Apresiasi tim', 'Kirim pujian untuk rekan yang bekerja baik; semangat tim ikut naik.'],
      ['Lihat papan apresiasi', 'Lihat siapa yang paling banyak menerima apresiasi bulan ini.'],
      ['Kirim apresiasi', 'Pilih rekan, tulis alasannya, dan kirim.'],
    ],
  },
  templates: {
    emoji: '📑',
    title: 'Template Tugas',
    description: 'Daftar tugas siap pakai per peran.',
    steps: [
      ['Template tugas', 'Simpan daftar tugas yang sering dipakai, misalnya checklist buka dan tutup toko.'],
      ['Per peran', 'Kelompokkan template menurut peran seperti kasir, dapur, atau supervisor.'],
      ['Pakai template', 'Buat tugas dari template dengan sekali klik, atau jadikan tugas berulang.'],
    ],
  },
  recurring: {
    emoji: '🔄',
    title: 'Tugas Berulang',
    description: 'Tugas yang dibuat otomatis setiap hari, minggu, atau bulan.',
    steps: [
      ['Tugas rutin', 'Tugas berulang dibuat otomatis sesuai jadwal, jadi tidak ada yang terlupa.'],
      ['Atur jadwalnya', 'Tentukan hari, jam, dan penanggung jawab untuk tiap tugas rutin.'],
      ['Pantau hasilnya', 'Lihat di halaman **Tugas** apakah tugas rutin selesai tepat waktu.'],
    ],
  },
  autoDetection: {
    emoji: '🔎',
    title: 'Keyword Otomatis',
    description: 'Kata kunci chat yang langsung menjadi tugas.',
    steps: [
      ['Dari chat jadi tugas', 'Kata kunci tertentu di chat, misalnya "#stok", bisa langsung dibuat menjadi tugas.'],
      ['Atur kata kunci', 'Tentukan kata kunci dan jenis tugas yang dibuat ketika kata itu muncul.'],
      ['Uji di chat', 'Kirim pesan dengan kata kunci tersebut dan lihat tugasnya muncul.'],
    ],
  },
  autoRules: {
    emoji: '⚙️',
    title: 'Rule POS Otomatis',
    description: 'Tugas otomatis dari kejadian di kasir.',
    steps: [
      ['Aturan otomatis', 'Kejadian di kasir, seperti stok menipis atau void besar, bisa memicu tugas otomatis.'],
      ['Pilih kejadiannya', 'Tentukan kejadian, syarat, dan siapa yang menerima tugasnya.'],
      ['Aktifkan aturan', 'Nyalakan aturan yang Anda perlukan dan pantau tugas yang terbentuk.'],
    ],
  },
});
