// Marking a sale free of charge: category, reason and, as the outlet requires, a manager's PIN.
// The checkout marks the cart it is paying; the history marks a past transaction.
import { useEffect, useState } from 'react';
import toast from 'react-hot-toast';
import { formatCurrency } from '../../ui/money_format';
import { serverError } from '../api_errors';
import {
  checkComp,
  type CompInput,
  type ComplimentarySettings,
  DEFAULT_COMP_CATEGORIES,
  loadCompSettings,
} from './comp_api';

type Variant = 'checkout' | 'orders';

const TEXTS = {
  checkout: {
    title: 'Tandai Gratis',
    confirm: 'Tandai Gratis',
    checks: {
      noCategory: 'Pilih kategori',
      otherReason: 'Alasan wajib untuk kategori Lainnya',
      pin: 'PIN Manager wajib (minimal 4 digit)',
    },
    fallback: { categories: [{ id: 'other', label: 'Lainnya' }], require_manager_pin: true },
    maxPin: 6,
  },
  orders: {
    title: '🎁 Tandai Transaksi Gratis',
    confirm: 'Konfirmasi Gratis',
    checks: {
      noCategory: 'Pilih kategori',
      otherReason: "Alasan wajib untuk kategori 'Lainnya'",
      pin: 'PIN manager minimal 4 digit',
    },
    fallback: {
      categories: DEFAULT_COMP_CATEGORIES.map((c) =>
        c.id === 'other' ? { ...c, label: 'Lainnya (wajib alasan)' } : c,
      ),
      require_manager_pin: true,
    },
    maxPin: 8,
  },
} satisfies Record<Variant, unknown>;

interface Props {
  variant: Variant;
  toPay?: number;
  onCancel(): void;
  /** Runs the marking; a rejection shows the server's words. */
  onConfirm(input: CompInput, label: string): Promise<void>;
}

export function CompDialog({ variant, toPay = 0, onCancel, onConfirm }: Props) {
  const t = TEXTS[variant];
  const [settings, setSettings] = useState<ComplimentarySettings | null>(null);
  const [category, setCategory] = useState('');
  const [reason, setReason] = useState('');
  const [pin, setPin] = useState('');
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    let live = true;
    void loadCompSettings().then((s) => {
      if (!live) return;
      const chosen = s ?? t.fallback;
      setSettings(chosen);
      setCategory(chosen.categories[0]?.id ?? '');
    });
    return () => {
      live = false;
    };
  }, [t.fallback]);

  if (!settings) return null;
  const submit = async () => {
    const input = { category, reason, pin };
    const error = checkComp(input, settings.require_manager_pin, t.checks);
    if (error) return void toast.error(error);
    if (busy) return;
    setBusy(true);
    try {
      await onConfirm(input, settings.categories.find((c) => c.id === category)?.label ?? category);
    } catch (e) {
      toast.error(
        serverError(e) ?? (variant === 'checkout' ? 'Gagal tandai gratis' : 'Gagal menandai sebagai complimentary'),
      );
    } finally {
      setBusy(false);
    }
  };

  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4"
      onMouseDown={(e) => e.target === e.currentTarget && onCancel()}
    >
      <div
        role="dialog"
        aria-label={t.title}
        className="w-full max-w-md space-y-3 rounded-2xl bg-[var(--surface)] p-5 text-sm text-[var(--text)]"
      >
        <h2 className="text-lg font-bold">{t.title}</h2>
        {variant === 'checkout' ? (
          <>
            <p>Total {formatCurrency(toPay)} → Rp 0 (dikecualikan dari PPN/PPh)</p>
            <p className="rounded bg-amber-50 p-2 text-amber-800">
              Aksi permanen: total dan pajak menjadi 0, COGS tetap dicatat sebagai beban di laba-rugi.
            </p>
          </>
        ) : (
          <p>
            Total akan jadi Rp 0, tidak kena PPN/PPh. COGS tetap tercatat. Action ini tercatat di audit log dengan PIN
            manager.
          </p>
        )}
        <label className="block">
          {variant === 'checkout' ? 'Kategori' : 'Kategori *'}
          <select
            value={category}
            onChange={(e) => setCategory(e.target.value)}
            className="mt-1 w-full rounded border border-[var(--border-default)] bg-[var(--bg)] px-2 py-1"
          >
            {settings.categories.map((c) => (
              <option key={c.id} value={c.id}>
                {c.label}
              </option>
            ))}
          </select>
        </label>
        <label className="block">
          {variant === 'checkout'
            ? category === 'other'
              ? 'Alasan *'
              : 'Alasan (opsional)'
            : category === 'other'
              ? 'Alasan *'
              : 'Alasan'}
          <textarea
            value={reason}
            maxLength={500}
            onChange={(e) => setReason(e.target.value)}
            className="mt-1 w-full rounded border border-[var(--border-default)] bg-[var(--bg)] px-2 py-1"
          />
        </label>
        {settings.require_manager_pin && (
          <label className="block">
            PIN Manager *
            <input
              type="password"
              inputMode="numeric"
              value={pin}
              maxLength={t.maxPin}
              placeholder={variant === 'checkout' ? '6 digit' : '6-digit PIN owner/manager'}
              onChange={(e) => setPin(e.target.value.replace(/\D/g, '').slice(0, t.maxPin))}
              className="mt-1 w-full rounded border border-[var(--border-default)] bg-[var(--bg)] px-2 py-1"
            />
            {variant === 'orders' && (
              <span className="text-xs text-[var(--text3)]">PIN harus milik owner/manager (bukan kasir)</span>
            )}
          </label>
        )}
        {variant === 'orders' && (
          <p className="rounded bg-amber-50 p-2 text-amber-800">
            ⚠ Action ini permanent. Transaksi akan tercatat sebagai gratis dan terpisah dari laporan penjualan. Tidak
            bisa di-undo (kecuali void).
          </p>
        )}
        <div className="flex justify-end gap-2">
          <button
            type="button"
            onClick={onCancel}
            className="rounded-lg border border-[var(--border-default)] px-3 py-1.5"
          >
            Batal
          </button>
          <button
            type="button"
            disabled={busy}
            onClick={() => void submit()}
            className="rounded-lg bg-[var(--accent)] px-3 py-1.5 font-semibold text-white disabled:opacity-50"
          >
            {t.confirm}
          </button>
        </div>
      </div>
    </div>
  );
}
