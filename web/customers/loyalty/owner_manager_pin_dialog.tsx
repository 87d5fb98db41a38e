// "Verifikasi PIN": a PIN sign-in under the organisation code, only to learn whether the PIN
// is an owner's or manager's. The current session stays as it is; the PIN goes back to the
// caller, which sends it with its own request.
import { useState } from 'react';
import { ShieldCheck } from 'lucide-react';
import { serverErrorText } from '../../shared/approval/approval_api';
import { ModalFrame } from '../../ui/modal_frame';
import { pinOwnerRole } from '../customers_api';

const PIN_LENGTH = 6;
const KEYS = ['1', '2', '3', '4', '5', '6', '7', '8', '9', 'Clear', '0', '⌫'] as const;
const APPROVERS = ['Owner', 'Manager'];

/** A refused PIN is a 400 or 422; anything else is the service's own trouble. */
function failureText(e: unknown): string {
  const status = (e as { response?: { status?: number } } | null)?.response?.status;
  if (status === 400 || status === 422) return 'PIN salah';
  return serverErrorText(e) ?? 'Gagal';
}

export function OwnerManagerPinDialog({
  onVerified,
  onClose,
}: {
  onVerified: (pin: string) => void;
  onClose: () => void;
}) {
  const [digits, setDigits] = useState('');
  const [error, setError] = useState('');
  const [checking, setChecking] = useState(false);

  const verify = async (pin: string) => {
    setChecking(true);
    try {
      const role = await pinOwnerRole(pin);
      if (APPROVERS.includes(role)) {
        onVerified(pin);
        return;
      }
      setError('PIN harus milik Owner/Manager');
    } catch (e) {
      setError(failureText(e));
    } finally {
      setChecking(false);
    }
    setDigits('');
  };

  const press = (key: (typeof KEYS)[number]) => {
    setError('');
    if (key === 'Clear') {
      setDigits('');
      return;
    }
    if (key === '⌫') {
      setDigits((d) => d.slice(0, -1));
      return;
    }
    if (digits.length >= PIN_LENGTH) return;
    const next = digits + key;
    setDigits(next);
    if (next.length === PIN_LENGTH) void verify(next);
  };

  return (
    <ModalFrame labelledBy="pin-dialog-title" backdropTestId="pin-dialog-backdrop" layer="gate" onDismiss={onClose}>
      <div className="space-y-4 p-6 text-center">
        <div className="mx-auto flex h-12 w-12 items-center justify-center rounded-full bg-[var(--accent-light)] text-[var(--accent)]">
          <ShieldCheck size={24} />
        </div>
        <h2 id="pin-dialog-title" className="text-lg font-semibold">
          Verifikasi PIN
        </h2>
        <p className="text-sm text-[var(--text2)]">Masukkan PIN Owner/Manager</p>
        <div className="flex justify-center gap-2" aria-label="PIN" data-filled={digits.length}>
          {Array.from({ length: PIN_LENGTH }, (_, i) => (
            <span
              key={i}
              className={`h-3 w-3 rounded-full ${i < digits.length ? 'bg-[var(--accent)]' : 'bg-[var(--surface2)]'}`}
            />
          ))}
        </div>
        <p className="min-h-5 text-sm text-[var(--danger)]" role="alert">
          {checking ? <span className="text-[var(--text2)]">Memverifikasi...</span> : error}
        </p>
        <div className="mx-auto grid max-w-56 grid-cols-3 gap-2">
          {KEYS.map((key) => (
            <button
              key={key}
              type="button"
              disabled={checking}
              onClick={() => press(key)}
              className="h-12 rounded-lg border border-[var(--border-default)] text-lg font-semibold disabled:opacity-50"
            >
              {key}
            </button>
          ))}
        </div>
        <button type="button" onClick={onClose} className="text-sm text-[var(--text2)]">
          Batal
        </button>
      </div>
    </ModalFrame>
  );
}
