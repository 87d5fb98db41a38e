// Two-factor sign-in for the signed-in account: the authenticator's key as a QR code drawn in
// the page (nothing leaves it for an outside service), its recovery codes shown once.
import { useEffect, useState } from 'react';
import toast from 'react-hot-toast';
import { QRCodeSVG } from 'qrcode.react';
import { errorText } from '../../cloud/api_errors';
import { TabCard } from './controls';
import {
  disableTwoFactor,
  enableTwoFactor,
  startTwoFactor,
  twoFactorEnabled,
  type TwoFactorSetup,
} from './settings_api';

type View = { kind: 'status' } | { kind: 'setup'; setup: TwoFactorSetup } | { kind: 'recovery'; codes: string[] };

export function TwoFactorTab() {
  const [enabled, setEnabled] = useState<boolean | null>(null);
  const [view, setView] = useState<View>({ kind: 'status' });
  const [code, setCode] = useState('');
  const [disabling, setDisabling] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');

  useEffect(() => {
    let live = true;
    twoFactorEnabled().then(
      (on) => live && setEnabled(on),
      () => live && setEnabled(false),
    );
    return () => {
      live = false;
    };
  }, []);

  const attempt = async (work: () => Promise<void>, fallback: string) => {
    setBusy(true);
    setError('');
    try {
      await work();
    } catch (e) {
      setError(errorText(e, fallback));
    } finally {
      setBusy(false);
    }
  };

  const begin = () =>
    attempt(async () => {
      const setup = await startTwoFactor();
      setCode('');
      setView({ kind: 'setup', setup });
    }, 'Gagal memulai setup');

  const verify = () =>
    attempt(async () => {
      const codes = await enableTwoFactor(code.trim());
      setCode('');
      setEnabled(true);
      toast.success('2FA berhasil diaktifkan');
      setView({ kind: 'recovery', codes });
    }, 'Kode salah');

  const disable = () =>
    attempt(async () => {
      await disableTwoFactor(code.trim());
      setCode('');
      setDisabling(false);
      setEnabled(false);
      toast.success('2FA dinonaktifkan');
    }, 'Kode salah');

  const copyCodes = async (codes: string[]) => {
    try {
      await navigator.clipboard.writeText(codes.join('\n'));
      toast.success('Disalin');
    } catch {
      toast.error('Gagal menyalin');
    }
  };

  const codeField = (label: string) => (
    <input
      type="text"
      inputMode="numeric"
      autoComplete="one-time-code"
      aria-label={label}
      placeholder="123456"
      value={code}
      onChange={(e) => setCode(e.target.value)}
      className="h-10 w-40 rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 text-center font-mono text-lg tracking-widest"
    />
  );
  const primary = (label: string, onClick: () => void, disabled = false) => (
    <button
      type="button"
      onClick={onClick}
      disabled={busy || disabled}
      className="rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white disabled:opacity-50"
    >
      {busy ? '...' : label}
    </button>
  );
  const plain = (label: string, onClick: () => void) => (
    <button
      type="button"
      onClick={onClick}
      className="rounded-lg border border-[var(--border-default)] px-4 py-2 text-sm"
    >
      {label}
    </button>
  );

  let body;
  if (enabled === null) {
    body = <p className="text-sm text-[var(--text2)]">Memuat...</p>;
  } else if (view.kind === 'setup') {
    body = (
      <div className="space-y-4" data-2fa="setup">
        <ol className="list-decimal space-y-1 pl-5 text-sm text-[var(--text2)]">
          <li>Buka aplikasi authenticator di HP Anda lalu pilih &quot;+ / Tambah&quot;.</li>
          <li>Scan QR di bawah, atau masukkan kunci secara manual.</li>
          <li>Masukkan 6 digit kode yang muncul di aplikasi.</li>
        </ol>
        <div className="inline-block rounded-lg bg-white p-2">
          <QRCodeSVG value={view.setup.otpauth_url} size={168} marginSize={2} />
        </div>
        <p className="text-xs text-[var(--text2)]">
          Kunci manual: <code className="select-all font-mono text-sm text-[var(--text)]">{view.setup.secret}</code>
        </p>
        <div className="flex flex-wrap items-center gap-2">
          {codeField('Kode authenticator')}
          {primary('Verifikasi & Aktifkan', () => void verify(), code.trim() === '')}
          {plain('Batal', () => {
            setCode('');
            setError('');
            setView({ kind: 'status' });
          })}
        </div>
      </div>
    );
  } else if (view.kind === 'recovery') {
    body = (
      <div className="space-y-3" data-2fa="recovery">
        <p className="text-sm font-semibold text-[var(--text)]">Simpan kode pemulihan ini di tempat aman.</p>
        <p className="text-xs text-[var(--text2)]">
          Setiap kode hanya bisa dipakai sekali jika authenticator hilang, dan tidak akan ditampilkan lagi.
        </p>
        <div className="grid grid-cols-2 gap-2 font-mono text-sm sm:grid-cols-5">
          {view.codes.map((c) => (
            <span key={c} data-recovery-code className="rounded bg-[var(--surface2)] px-2 py-1 text-center">
              {c}
            </span>
          ))}
        </div>
        <div className="flex gap-2">
          {plain('Salin semua', () => void copyCodes(view.codes))}
          {primary('Selesai', () => setView({ kind: 'status' }))}
        </div>
      </div>
    );
  } else if (!enabled) {
    body = primary('Aktifkan 2FA', () => void begin());
  } else if (!disabling) {
    body = (
      <button
        type="button"
        onClick={() => {
          setCode('');
          setError('');
          setDisabling(true);
        }}
        className="rounded-lg bg-red-600 px-4 py-2 text-sm font-semibold text-white"
      >
        Nonaktifkan 2FA
      </button>
    );
  } else {
    body = (
      <div className="space-y-2">
        <p className="text-sm text-[var(--text2)]">
          Masukkan kode authenticator (atau kode pemulihan) untuk menonaktifkan 2FA.
        </p>
        <div className="flex flex-wrap items-center gap-2">
          {codeField('Kode authenticator atau pemulihan')}
          <button
            type="button"
            onClick={() => void disable()}
            disabled={busy || code.trim() === ''}
            className="rounded-lg bg-red-600 px-4 py-2 text-sm font-semibold text-white disabled:opacity-50"
          >
            {busy ? '...' : 'Nonaktifkan'}
          </button>
          {plain('Batal', () => {
            setCode('');
            setError('');
            setDisabling(false);
          })}
        </div>
      </div>
    );
  }

  return (
    <TabCard
      title="Verifikasi 2 Langkah (2FA)"
      subtitle={
        <span className="flex items-center justify-between gap-2">
          <span>Lapisan keamanan ekstra untuk akun owner</span>
          {enabled === null ? null : (
            <span
              data-2fa-state={enabled ? 'on' : 'off'}
              className={`rounded-full px-2 py-0.5 text-xs font-semibold ${
                enabled ? 'bg-green-100 text-green-700' : 'bg-slate-100 text-slate-600'
              }`}
            >
              {enabled ? 'Aktif' : 'Nonaktif'}
            </span>
          )}
        </span>
      }
    >
      <p className="text-xs text-[var(--text3)]">
        Setelah aktif, login wajib kode dari aplikasi authenticator (Google/Microsoft Authenticator) selain password.
      </p>
      {body}
      {error ? (
        <p role="alert" className="text-sm text-red-600">
          {error}
        </p>
      ) : null}
    </TabCard>
  );
}
