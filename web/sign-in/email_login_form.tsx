import { useState, type FormEvent } from 'react';
import toast from 'react-hot-toast';
import { errorText } from '../cloud/api_errors';
import { loginWithEmail, verifyTwoFactor } from './auth_api';
import { completeSignIn } from './sign_in';

const field =
  'mt-1 w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 py-2.5 text-base focus:border-[var(--accent)] focus:outline-none';
const primary =
  'w-full rounded-lg bg-[var(--accent)] py-2.5 text-sm font-semibold text-white hover:bg-[var(--accent-hover)] disabled:opacity-60';

export function EmailLoginForm({ onPin }: { onPin: () => void }) {
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const [pendingToken, setPendingToken] = useState<string | null>(null);
  const [code, setCode] = useState('');

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    setBusy(true);
    try {
      const answer = await loginWithEmail(email, password);
      if ('two_factor_required' in answer) {
        setPendingToken(answer.pending_token);
        setBusy(false);
        return;
      }
      completeSignIn(answer);
    } catch (error) {
      toast.error(errorText(error, 'Email atau password salah'));
      setBusy(false);
    }
  };

  const verify = async (e: FormEvent) => {
    e.preventDefault();
    if (!pendingToken || code.trim() === '') return;
    setBusy(true);
    try {
      completeSignIn(await verifyTwoFactor(pendingToken, code.trim()));
    } catch (error) {
      toast.error(errorText(error, 'Kode 2FA salah'));
      setBusy(false);
    }
  };

  if (pendingToken) {
    return (
      <form onSubmit={verify} className="space-y-4">
        <div>
          <h1 className="text-2xl font-bold">Verifikasi 2 Langkah</h1>
          <p className="mt-1 text-sm text-[var(--text2)]">
            Masukkan kode 6 digit dari aplikasi authenticator Anda (atau kode pemulihan).
          </p>
        </div>
        <label className="block text-sm font-medium">
          Kode Authenticator / Pemulihan
          <input
            value={code}
            onChange={(e) => setCode(e.target.value)}
            autoComplete="one-time-code"
            autoFocus
            className={field}
          />
        </label>
        <button type="submit" disabled={busy || code.trim() === ''} className={primary}>
          {busy ? 'Memverifikasi...' : 'Verifikasi'}
        </button>
        <button
          type="button"
          onClick={() => {
            setPendingToken(null);
            setCode('');
          }}
          className="w-full text-sm font-medium text-[var(--accent)] hover:underline"
        >
          Kembali ke login
        </button>
      </form>
    );
  }

  return (
    <form onSubmit={submit} className="space-y-4">
      <div>
        <h1 className="text-2xl font-bold">Masuk dengan Email</h1>
        <p className="mt-1 text-sm text-[var(--text2)]">Untuk pemilik dan manajer.</p>
      </div>
      <label className="block text-sm font-medium">
        Email
        <input
          type="email"
          required
          value={email}
          onChange={(e) => setEmail(e.target.value)}
          placeholder="pemilik@usahaanda.co.id"
          autoComplete="username"
          className={field}
        />
      </label>
      <label className="block text-sm font-medium">
        Password
        <input
          type="password"
          required
          value={password}
          onChange={(e) => setPassword(e.target.value)}
          autoComplete="current-password"
          className={field}
        />
      </label>
      <button type="submit" disabled={busy} className={primary}>
        {busy ? 'Memproses...' : 'Masuk'}
      </button>
      <button type="button" onClick={onPin} className="w-full text-sm font-medium text-[var(--accent)] hover:underline">
        Login dengan PIN
      </button>
    </form>
  );
}
