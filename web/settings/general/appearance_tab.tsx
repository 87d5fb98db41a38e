import { Monitor, Moon, Sun, type LucideIcon } from 'lucide-react';
import { type ThemeMode, useThemeStore } from '../../shared/theme_store';
import { TabCard } from './controls';

const CHOICES: { mode: ThemeMode; icon: LucideIcon; label: string; description: string }[] = [
  { mode: 'system', icon: Monitor, label: 'Ikuti Sistem', description: 'Otomatis sesuai pengaturan OS' },
  { mode: 'light', icon: Sun, label: 'Terang', description: 'Latar belakang terang' },
  { mode: 'dark', icon: Moon, label: 'Gelap', description: 'Latar belakang gelap, nyaman di malam hari' },
];

export function AppearanceTab() {
  const mode = useThemeStore((s) => s.mode);
  const setMode = useThemeStore((s) => s.setMode);
  return (
    <TabCard title="Tema Aplikasi" subtitle="Pilih tampilan yang nyaman untuk Anda">
      <div className="grid gap-3 sm:grid-cols-3">
        {CHOICES.map(({ mode: m, icon: Icon, label, description }) => (
          <button
            key={m}
            type="button"
            aria-pressed={mode === m}
            onClick={() => setMode(m)}
            className={`rounded-xl border p-4 text-left ${
              mode === m ? 'border-[var(--accent)] bg-[var(--accent-light)]' : 'border-[var(--border-default)]'
            }`}
          >
            <Icon size={20} className="text-[var(--accent)]" />
            <span className="mt-2 block text-sm font-semibold text-[var(--text)]">{label}</span>
            <span className="block text-xs text-[var(--text2)]">{description}</span>
          </button>
        ))}
      </div>
    </TabCard>
  );
}
