import { BarChart3, CloudOff, ShoppingCart, Users } from 'lucide-react';

const FEATURES = [
  { icon: ShoppingCart, text: 'Kasir cepat, tetap jalan saat offline' },
  { icon: BarChart3, text: 'Laporan penjualan & stok real-time' },
  { icon: Users, text: 'Karyawan, absensi, dan payroll dalam satu aplikasi' },
  { icon: CloudOff, text: 'Data tersimpan lokal, sync otomatis' },
];

/** The decorative side of the sign-in screen. */
export function AuthHeroPanel() {
  return (
    <aside
      aria-hidden="true"
      className="relative hidden flex-1 flex-col justify-center gap-8 overflow-hidden p-12 text-white lg:flex"
      style={{ background: 'var(--brand-gradient)' }}
    >
      <div>
        <h2 className="text-4xl font-bold leading-tight">
          Kelola bisnis Anda,
          <br />
          dari kasir sampai pembukuan.
        </h2>
        <ul className="mt-6 space-y-3 text-base text-white/90">
          {FEATURES.map(({ icon: Icon, text }) => (
            <li key={text} className="flex items-center gap-3">
              <Icon size={20} />
              {text}
            </li>
          ))}
        </ul>
      </div>
      <div className="flex items-end gap-4">
        <div className="h-56 w-96 rounded-xl border border-white/30 bg-white/15 p-3 shadow-2xl backdrop-blur">
          <div className="mb-2 h-3 w-24 rounded bg-white/50" />
          <div className="grid grid-cols-3 gap-2">
            {Array.from({ length: 9 }, (_, i) => (
              <div key={i} className="h-12 rounded-lg bg-white/25" />
            ))}
          </div>
        </div>
        <div className="h-44 w-24 rounded-2xl border border-white/30 bg-white/20 p-2 shadow-2xl backdrop-blur">
          <div className="h-full rounded-xl bg-white/25" />
        </div>
      </div>
    </aside>
  );
}
