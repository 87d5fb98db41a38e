import { useEffect, useState } from 'react';
import { useAuthStore } from '../../cloud/auth_store';
import type { User } from '../../cloud/entities';
import { SaveButton, Switch, TabCard } from './controls';
import { useGuardedSave } from './guarded_save';
import { saveModules } from './settings_api';

const INDUSTRY_LABELS: Record<string, string> = {
  fnb: 'F&B (Restoran/Kafe)',
  retail: 'Retail',
  service: 'Jasa',
  wholesale: 'Grosir',
  general: 'Umum',
};

/** The organisation's list decides when it has one; without it the industry does. */
export function foodServiceOn(user: User | null): boolean {
  const modules = user?.enabled_modules;
  if (Array.isArray(modules)) return modules.includes('fnb');
  return user?.industry_type === 'fnb';
}

export function ModulesTab() {
  const user = useAuthStore((s) => s.user);
  const current = foodServiceOn(user);
  const [on, setOn] = useState(current);
  const saver = useGuardedSave();
  useEffect(() => setOn(current), [current]);

  const industry = user?.industry_type ? (INDUSTRY_LABELS[user.industry_type] ?? user.industry_type) : '—';

  const save = () =>
    void saver.run(
      { surface: 'settings.modules.save', action: 'menyimpan modul aktif' },
      async () => {
        await saveModules(on ? ['fnb'] : []);
        await useAuthStore.getState().refreshUser();
      },
      'Modul disimpan — menu & kasir menyesuaikan',
      'Gagal menyimpan',
    );

  return (
    <TabCard title="Modul Aktif" subtitle="Sesuaikan modul yang ditampilkan dengan jenis usaha Anda.">
      <p className="text-xs text-[var(--text3)]">
        Pengaturan ini hanya mengubah menu dan tampilan kasir; data Anda tidak berubah.
      </p>
      <p className="text-sm text-[var(--text2)]">
        Industri terdaftar: <span className="font-semibold text-[var(--text)]">{industry}</span>
      </p>
      <Switch
        label="Mode F&B (Restoran/Kafe)"
        hint="Menampilkan Meja, Dapur (KDS), Reservasi, serta pilihan Dine In/Takeaway/Delivery dan pengiriman ke dapur di kasir."
        checked={on}
        onChange={setOn}
      />
      <div className="flex justify-end">
        <SaveButton onClick={save} disabled={on === current} busy={saver.saving} busyLabel="Menyimpan..." />
      </div>
    </TabCard>
  );
}
