import { ArrowLeft, Delete } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import toast from 'react-hot-toast';
import { LAST_SLUG_KEY, readKey, writeKey } from '../cloud/session_keys';
import { errorText } from '../cloud/api_errors';
import { loginWithPin } from './auth_api';
import { completeSignIn } from './sign_in';

const PIN_LENGTH = 6;
const KEYS = ['1', '2', '3', '4', '5', '6', '7', '8', '9', '', '0', 'back'] as const;

/** Lower case; only a to z, 0 to 9 and "-" survive typing. */
export function cleanOrgCode(text: string): string {
  return text.toLowerCase().replace(/[^a-z0-9-]/g, '');
}

export function PinLoginForm({ onEmail }: { onEmail: () => void }) {
  const [code, setCode] = useState(() => readKey(LAST_SLUG_KEY) ?? '');
  const [stage, setStage] = useState<1 | 2>(() => (readKey(LAST_SLUG_KEY) ? 2 : 1));
  const [digits, setDigits] = useState('');
  const [busy, setBusy] = useState(false);

  const next = (e?: FormEvent) => {
    e?.preventDefault();
    if (code === '') {
      toast.error('Kode organisasi wajib diisi');
      return;
    }
    setStage(2);
  };

  const send = async (pin: string) => {
    setBusy(true);
    try {
      const answer = await loginWithPin(code, pin);
      writeKey(LAST_SLUG_KEY, code);
      completeSignIn(answer);
    } catch (error) {
      toast.error(errorText(error, 'PIN salah'));
      setDigits('');
      setBusy(false);
    }
  };

  const press = (key: (typeof KEYS)[number]) => {
    if (busy) return;
    if (key === 'back') {
      setDigits((d) => d.slice(0, -1));
      return;
    }
    if (key === '' || digits.length >= PIN_LENGTH) return;
    const entered = digits + key;
    setDigits(entered);
    if (entered.length === PIN_LENGTH) void send(entered);
  };

  if (stage === 1) {
    return (
      <form onSubmit={next} className="space-y-4">
        <div>
          <h1 className="text-2xl font-bold">Masuk dengan PIN</h1>
          <p className="mt-1 text-sm text-[var(--text2)]">Masukkan kode organisasi dari pemilik usaha.</p>
        </div>
        <label className="block text-sm font-medium">
          Kode Organisasi
          <input
            value={code}
            onChange={(e) => setCode(cleanOrgCode(e.target.value))}
            placeholder="contoh: kopi-senja"
            autoFocus
            autoCapitalize="off"
            spellCheck={false}
            className="mt-1 w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 py-2.5 text-base focus:border-[var(--accent)] focus:outline-none"
          />
        </label>
        <button
          type="submit"
          className="w-full rounded-lg bg-[var(--accent)] py-2.5 text-sm font-semibold text-white hover:bg-[var(--accent-hover)]"
        >
          Lanjut
        </button>
        <button
          type="button"
          onClick={onEmail}
          className="w-full text-sm font-medium text-[var(--accent)] hover:underline"
        >
          Login dengan email
        </button>
      </form>
    );
  }

  return (
    <div className="space-y-5">
      <button
        type="button"
        onClick={() => {
          setDigits('');
          setStage(1);
        }}
        className="inline-flex items-center gap-1 rounded-lg px-2 py-1 text-sm font-medium text-[var(--text2)] hover:bg-[var(--surface2)]"
      >
        <ArrowLeft size={16} />
        {code}
      </button>
      <div>
        <h1 className="text-2xl font-bold">Masukkan PIN</h1>
        <p className="mt-1 text-sm text-[var(--text2)]">PIN 6 digit akun Anda.</p>
      </div>
      <div className="flex justify-center gap-3" role="status" aria-label={`${digits.length} dari 6 digit`}>
        {Array.from({ length: PIN_LENGTH }, (_, i) => (
          <span
            key={i}
            data-filled={i < digits.length || undefined}
            className={`h-4 w-4 rounded-full border-2 ${i < digits.length ? 'border-[var(--accent)] bg-[var(--accent)]' : 'border-[var(--border-strong)]'}`}
          />
        ))}
      </div>
      <p className="h-5 text-center text-sm text-[var(--text2)]">{busy ? 'Memverifikasi...' : ''}</p>
      <div className="grid grid-cols-3 gap-3">
        {KEYS.map((key, i) =>
          key === '' ? (
            <span key={i} />
          ) : (
            <button
              key={i}
              type="button"
              disabled={busy}
              aria-label={key === 'back' ? 'Hapus digit' : key}
              onClick={() => press(key)}
              className="flex h-14 items-center justify-center rounded-xl border border-[var(--border-default)] bg-[var(--surface)] text-xl font-semibold hover:bg-[var(--surface2)] active:scale-95 disabled:opacity-50"
            >
              {key === 'back' ? <Delete size={22} /> : key}
            </button>
          ),
        )}
      </div>
    </div>
  );
}
