import { isAxiosError } from 'axios';
import { useEffect, useRef, useState } from 'react';
import { api } from '../cloud/api';
import { errorText } from '../cloud/api_errors';

/** Asks for the signed-in user's own PIN before the organisation code is shown. */
export function CompanyCodePinDialog({ onClose, onUnlocked }: { onClose: () => void; onUnlocked: () => void }) {
  const [pin, setPin] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    const t = setTimeout(() => field.current?.focus(), 100);
    return () => clearTimeout(t);
  }, []);

  const wrong = () => {
    setError('PIN salah');
    setPin('');
    field.current?.focus();
  };

  const submit = async () => {
    if (pin.length !== 6 || busy) return;
    setBusy(true);
    try {
      const res = await api.post<{ valid?: unknown; error?: unknown }>('/users/me/verify-pin', { pin });
      if (res.data?.valid === false || res.data?.error !== undefined) wrong();
      else onUnlocked();
    } catch (e) {
      const body = isAxiosError(e) ? (e.response?.data as { valid?: unknown } | undefined) : undefined;
      if (body?.valid === false) wrong();
      else setError(errorText(e, 'Gagal memverifikasi PIN'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div
      className="fixed inset-0 z-[1000] flex items-center justify-center bg-black/50 p-4"
      onMouseDown={(e) => e.target === e.currentTarget && onClose()}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="code-pin-title"
        className="w-full max-w-sm rounded-2xl bg-[var(--surface)] p-6 text-[var(--text)] shadow-2xl"
      >
        <h2 id="code-pin-title" className="text-lg font-semibold">
          Buka Kode Perusahaan
        </h2>
        <p className="mt-1 text-sm text-[var(--text2)]">Masukkan PIN 6 digit Anda untuk menampilkan kode.</p>
        <input
          ref={field}
          type="password"
          inputMode="numeric"
          aria-label="PIN"
          value={pin}
          maxLength={6}
          onChange={(e) => {
            setPin(e.target.value.replace(/\D/g, '').slice(0, 6));
            setError(null);
          }}
          onKeyDown={(e) => {
            if (e.key === 'Enter') void submit();
          }}
          className="mt-4 w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 py-2.5 text-center text-xl tracking-[0.5em] focus:border-[var(--accent)] focus:outline-none"
        />
        {error && (
          <p role="alert" className="mt-2 text-sm text-[var(--danger)]">
            {error}
          </p>
        )}
        <div className="mt-5 flex justify-end gap-2">
          <button
            type="button"
            onClick={onClose}
            className="rounded-lg px-4 py-2 text-sm font-medium text-[var(--text2)] hover:bg-[var(--surface2)]"
          >
            Batal
          </button>
          <button
            type="button"
            disabled={pin.length !== 6 || busy}
            onClick={() => void submit()}
            className="rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white disabled:opacity-50"
          >
            {busy ? 'Memverifikasi…' : 'Buka'}
          </button>
        </div>
        <p className="mt-4 text-center text-xs text-[var(--text3)]">
          Kode akan otomatis sembunyi lagi setelah 30 detik.
        </p>
      </div>
    </div>
  );
}
