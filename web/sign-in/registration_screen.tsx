import { BadgeCheck } from 'lucide-react';
import { useEffect, useState, type ReactNode } from 'react';
import toast from 'react-hot-toast';
import { FullLogo } from '../ui/brand';
import { errorText } from '../cloud/api_errors';
import { otpRequired, register, startOtp, type OtpChallenge } from './auth_api';
import { ensureDeviceHash } from './device_hash';
import { openExternal } from '../ui/open_external';
import { completeSignIn } from './sign_in';
import { WhatsAppVerifyDialog } from './whatsapp_verify_dialog';

export const BUSINESS_TYPES = [
  { value: 'fnb', label: 'Makanan & Minuman' },
  { value: 'retail', label: 'Retail' },
  { value: 'service', label: 'Jasa' },
  { value: 'wholesale', label: 'Grosir' },
  { value: 'general', label: 'Lainnya' },
] as const;

const TERMS_URL = 'https://quilby.id/syarat-ketentuan';
const PRIVACY_URL = 'https://quilby.id/kebijakan-privasi';
const STEPS = ['Bisnis', 'Akun', 'Outlet'] as const;

const inputClass =
  'mt-1 w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 py-2.5 text-base focus:border-[var(--accent)] focus:outline-none disabled:bg-[var(--surface2)]';

function Field({ label, children }: { label: ReactNode; children: ReactNode }) {
  return (
    <label className="block text-sm font-medium">
      {label}
      {children}
    </label>
  );
}

interface Verification {
  challengeId: string;
  phone: string;
}

export function RegistrationScreen({ onSignIn }: { onSignIn: () => void }) {
  const [step, setStep] = useState(0);
  const [deviceHash] = useState(ensureDeviceHash);
  const [needsOtp, setNeedsOtp] = useState(false);
  const [form, setForm] = useState({
    organization_name: '',
    industry_type: 'fnb',
    owner_name: '',
    email: '',
    password: '',
    phone: '',
    outlet_name: '',
    city: '',
  });
  const [agreed, setAgreed] = useState(false);
  const [busy, setBusy] = useState(false);
  const [challenge, setChallenge] = useState<OtpChallenge | null>(null);
  const [pendingChallengeId, setPendingChallengeId] = useState('');
  const [verified, setVerified] = useState<Verification | null>(null);

  useEffect(() => {
    let live = true;
    void otpRequired().then((required) => live && setNeedsOtp(required));
    return () => {
      live = false;
    };
  }, []);

  const set = (key: keyof typeof form) => (value: string) => setForm((f) => ({ ...f, [key]: value }));

  const changePhone = (value: string) => {
    set('phone')(value);
    // Another number needs its own check.
    setVerified(null);
    setPendingChallengeId('');
  };

  const startVerification = async () => {
    if (form.phone.trim() === '') {
      toast.error('Isi nomor WhatsApp dulu');
      return;
    }
    try {
      const started = await startOtp(form.phone.trim(), deviceHash);
      setPendingChallengeId(started.challenge_id);
      setChallenge(started);
    } catch (error) {
      toast.error(errorText(error, 'Gagal memulai verifikasi'));
    }
  };

  const nextFromBusiness = () => {
    if (form.organization_name.trim() === '') {
      toast.error('Nama bisnis wajib');
      return;
    }
    setStep(1);
  };

  const nextFromAccount = () => {
    if (form.owner_name.trim() === '') return void toast.error('Nama pemilik wajib');
    if (form.email.trim() === '') return void toast.error('Email wajib');
    if (form.password.length < 8) return void toast.error('Password min 8 karakter');
    if (needsOtp && !verified) return void toast.error('Verifikasi nomor WhatsApp dulu');
    setStep(2);
  };

  const submit = async () => {
    if (form.outlet_name.trim() === '') return void toast.error('Nama outlet wajib');
    if (!agreed) return void toast.error('Setujui Syarat & Ketentuan dan Kebijakan Privasi dulu');
    setBusy(true);
    try {
      const answer = await register({
        ...form,
        otp_challenge_id: verified?.challengeId ?? pendingChallengeId,
        device_hash: deviceHash,
      });
      completeSignIn(answer, 'Registrasi berhasil!');
    } catch (error) {
      toast.error(errorText(error, 'Registrasi gagal'));
      setBusy(false);
    }
  };

  const secondary =
    'flex-1 rounded-lg border border-[var(--border-default)] py-2.5 text-sm font-medium hover:bg-[var(--surface2)]';
  const primary =
    'flex-1 rounded-lg bg-[var(--accent)] py-2.5 text-sm font-semibold text-white hover:bg-[var(--accent-hover)] disabled:opacity-50';

  return (
    <div className="flex h-screen items-start justify-center overflow-auto bg-[var(--bg)] p-8 text-[var(--text)]">
      <div className="w-full max-w-lg rounded-2xl bg-[var(--surface)] p-8 shadow-xl">
        <div className="mb-6 flex justify-center">
          <FullLogo size="md" />
        </div>
        <h1 className="text-center text-2xl font-bold">Daftar Bisnis Baru</h1>
        <ol className="mt-6 flex gap-2" aria-label="Langkah pendaftaran">
          {STEPS.map((label, i) => (
            <li
              key={label}
              aria-current={i === step ? 'step' : undefined}
              className={`flex-1 rounded-full py-1.5 text-center text-xs font-semibold ${i <= step ? 'bg-[var(--accent)] text-white' : 'bg-[var(--surface2)] text-[var(--text3)]'}`}
            >
              {i + 1}. {label}
            </li>
          ))}
        </ol>

        <div className="mt-6 space-y-4">
          {step === 0 && (
            <>
              <Field label="Nama bisnis *">
                <input
                  value={form.organization_name}
                  onChange={(e) => set('organization_name')(e.target.value)}
                  placeholder="Kopi Senja"
                  className={inputClass}
                />
              </Field>
              <Field label="Jenis usaha *">
                <select
                  value={form.industry_type}
                  onChange={(e) => set('industry_type')(e.target.value)}
                  className={inputClass}
                >
                  {BUSINESS_TYPES.map((t) => (
                    <option key={t.value} value={t.value}>
                      {t.label}
                    </option>
                  ))}
                </select>
              </Field>
              <div className="flex gap-2">
                <button type="button" onClick={nextFromBusiness} className={primary}>
                  Lanjut
                </button>
              </div>
            </>
          )}

          {step === 1 && (
            <>
              <Field label="Nama pemilik *">
                <input
                  value={form.owner_name}
                  onChange={(e) => set('owner_name')(e.target.value)}
                  className={inputClass}
                />
              </Field>
              <Field label="Email *">
                <input
                  type="email"
                  value={form.email}
                  onChange={(e) => set('email')(e.target.value)}
                  autoComplete="username"
                  className={inputClass}
                />
              </Field>
              <Field label="Password * (min 8)">
                <input
                  type="password"
                  value={form.password}
                  onChange={(e) => set('password')(e.target.value)}
                  autoComplete="new-password"
                  className={inputClass}
                />
              </Field>
              <Field label={needsOtp ? 'Nomor WhatsApp *' : 'Nomor WhatsApp (opsional)'}>
                <div className="flex gap-2">
                  <input
                    type="tel"
                    value={form.phone}
                    onChange={(e) => changePhone(e.target.value)}
                    placeholder="08123456789"
                    disabled={verified !== null}
                    className={inputClass}
                  />
                  {needsOtp && !verified && (
                    <button
                      type="button"
                      onClick={() => void startVerification()}
                      className="mt-1 shrink-0 rounded-lg bg-[#25D366] px-3 text-sm font-semibold text-white"
                    >
                      Verifikasi
                    </button>
                  )}
                </div>
                {verified && (
                  <p className="mt-1 inline-flex items-center gap-1 text-xs font-medium text-[var(--fg-success)]">
                    <BadgeCheck size={14} />
                    Terverifikasi{verified.phone ? ` · ${verified.phone}` : ''}
                  </p>
                )}
              </Field>
              <div className="flex gap-2">
                <button type="button" onClick={() => setStep(0)} className={secondary}>
                  Kembali
                </button>
                <button type="button" onClick={nextFromAccount} className={primary}>
                  Lanjut
                </button>
              </div>
            </>
          )}

          {step === 2 && (
            <>
              <Field label="Nama outlet *">
                <input
                  value={form.outlet_name}
                  onChange={(e) => set('outlet_name')(e.target.value)}
                  placeholder="Cabang Purwokerto"
                  className={inputClass}
                />
              </Field>
              <Field label="Kota">
                <input
                  value={form.city}
                  onChange={(e) => set('city')(e.target.value)}
                  placeholder="Opsional"
                  className={inputClass}
                />
              </Field>
              <div className="flex items-start gap-2 text-sm">
                <input
                  id="reg-agree"
                  type="checkbox"
                  checked={agreed}
                  onChange={(e) => setAgreed(e.target.checked)}
                  className="mt-1"
                />
                <label htmlFor="reg-agree">Saya menyetujui</label>{' '}
                <span>
                  <button
                    type="button"
                    onClick={() => void openExternal(TERMS_URL)}
                    className="font-medium text-[var(--accent)] hover:underline"
                  >
                    Syarat &amp; Ketentuan
                  </button>{' '}
                  dan{' '}
                  <button
                    type="button"
                    onClick={() => void openExternal(PRIVACY_URL)}
                    className="font-medium text-[var(--accent)] hover:underline"
                  >
                    Kebijakan Privasi
                  </button>{' '}
                  Quilby.
                </span>
              </div>
              <div className="flex gap-2">
                <button type="button" onClick={() => setStep(1)} className={secondary}>
                  Kembali
                </button>
                <button type="button" disabled={!agreed || busy} onClick={() => void submit()} className={primary}>
                  {busy ? 'Mendaftar...' : 'Daftar Sekarang'}
                </button>
              </div>
            </>
          )}
        </div>

        <p className="mt-6 text-center text-sm text-[var(--text2)]">
          Sudah punya akun?{' '}
          <button type="button" onClick={onSignIn} className="font-semibold text-[var(--accent)] hover:underline">
            Masuk
          </button>
        </p>
      </div>
      {challenge && (
        <WhatsAppVerifyDialog
          challenge={challenge}
          onVerified={(phone) => {
            setVerified({ challengeId: challenge.challenge_id, phone });
            setChallenge(null);
          }}
          onClose={() => setChallenge(null)}
        />
      )}
    </div>
  );
}
