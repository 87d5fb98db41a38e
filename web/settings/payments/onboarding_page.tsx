// The screen "paymentOnboarding": registers the business at the payment gateway and shows how
// far the gateway's verification has come, beside the gateway's fees.
import { useCallback, useEffect, useRef, useState } from 'react';
import { CreditCard } from 'lucide-react';
import { errorText } from '../../cloud/api_errors';
import { ExternalLink } from '../../ui/external_link';
import { PageHeader } from '../../ui/page_header';
import { GATEWAY_FEES, ONBOARDING_STATUSES } from './payment_rules';
import { loadOnboarding, type OnboardingState, registerSubAccount, type SubAccount } from './payments_api';
import { useTimedNotice } from './timed_notice';

export const GATEWAY_DASHBOARD_URL = __GATEWAY_DASHBOARD_URL__;
export const GATEWAY_PRICING_URL = __GATEWAY_PRICING_URL__;
export const GATEWAY_SENDER = __GATEWAY_SENDER__;

const input = 'h-10 w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 text-sm';

export function OnboardingPage() {
  const [state, setState] = useState<OnboardingState | null>(null);
  const [notice, showNotice] = useTimedNotice();

  const load = useCallback(async () => {
    setState(await loadOnboarding());
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  const live = state?.kind === 'account' && state.account.status === 'LIVE';
  return (
    <div className="flex min-h-full flex-col" data-screen="paymentOnboarding">
      <PageHeader
        icon={<CreditCard size={20} />}
        title="Onboarding Pembayaran"
        subtitle="Aktifkan QRIS, e-wallet, dan virtual account untuk transaksi POS Anda"
      />
      <div className="mx-auto grid w-full max-w-5xl gap-6 p-6 lg:grid-cols-[3fr_2fr]">
        <div className="space-y-4">
          {notice && (
            <p role="status" className="rounded-lg bg-green-50 px-4 py-3 text-sm text-green-800">
              {notice}
            </p>
          )}
          {state === null ? (
            <p className="text-sm text-[var(--text2)]">Memuat status onboarding…</p>
          ) : state.kind === 'error' ? (
            <p role="alert" className="rounded-lg bg-red-50 px-4 py-3 text-sm text-red-700">
              {state.message}
            </p>
          ) : state.kind === 'form' ? (
            <RegistrationForm onRegistered={(message) => showNotice(message, () => void load())} />
          ) : (
            <StatusCard account={state.account} onRefresh={() => void load()} />
          )}
        </div>
        <FeeTable highlighted={live} />
      </div>
    </div>
  );
}

function RegistrationForm({ onRegistered }: { onRegistered: (message: string) => void }) {
  const [email, setEmail] = useState('');
  const [name, setName] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  const done = useRef(false);

  const submit = async () => {
    const account = email.trim();
    const business = name.trim();
    if (!account || !business) {
      setError('Email dan nama bisnis wajib diisi');
      return;
    }
    setError(null);
    setSending(true);
    try {
      const message = await registerSubAccount(account, business);
      done.current = true;
      onRegistered(message ?? 'Berhasil! Cek email Anda dari Xendit.');
    } catch (e) {
      setError(errorText(e, 'Gagal mendaftarkan akun'));
    } finally {
      setSending(false);
    }
  };

  return (
    <form
      noValidate
      className="space-y-4 rounded-xl border border-[var(--border)] bg-[var(--surface)] p-6"
      onSubmit={(e) => {
        e.preventDefault();
        if (!done.current) void submit();
      }}
    >
      <div>
        <h2 className="text-lg font-semibold">Daftar Akun Pembayaran</h2>
        <p className="mt-1 text-sm text-[var(--text2)]">
          Quilby membuatkan akun terkelola di Xendit untuk bisnis Anda. Setelah itu Xendit mengirim email ke pemilik
          untuk verifikasi identitas (KTP, NPWP, rekening bank).
        </p>
      </div>
      <label className="flex flex-col gap-1 text-sm font-medium">
        Email Bisnis Anda *
        <input className={input} type="email" value={email} onChange={(e) => setEmail(e.target.value)} />
        <span className="text-xs font-normal text-[var(--text3)]">
          Xendit akan mengirim link verifikasi ke email ini. Pastikan akses email aktif.
        </span>
      </label>
      <label className="flex flex-col gap-1 text-sm font-medium">
        Nama Bisnis (sesuai dokumen NIB / NPWP) *
        <input className={input} minLength={2} maxLength={255} value={name} onChange={(e) => setName(e.target.value)} />
        <span className="text-xs font-normal text-[var(--text3)]">
          Nama ini akan tampil di halaman pembayaran customer (kuitansi Xendit).
        </span>
      </label>
      {error && (
        <p role="alert" className="text-sm text-red-600">
          {error}
        </p>
      )}
      <button
        type="submit"
        disabled={sending}
        className="w-full rounded-lg bg-[var(--accent)] px-4 py-2.5 text-sm font-semibold text-white disabled:opacity-50"
      >
        {sending ? 'Memproses…' : 'Daftar Pembayaran Digital'}
      </button>
      <p className="text-xs text-[var(--text3)]">Verifikasi biasanya selesai dalam 1–3 hari kerja.</p>
    </form>
  );
}

function StatusCard({ account, onRefresh }: { account: SubAccount; onRefresh: () => void }) {
  const status = ONBOARDING_STATUSES[account.status];
  return (
    <div
      data-testid="onboarding-status"
      data-status={account.status}
      className={`space-y-3 rounded-xl border p-6 ${status?.tone ?? 'border-[var(--border)] bg-[var(--surface)]'}`}
    >
      <div className="flex items-start gap-3">
        <span className="text-3xl" aria-hidden="true">
          {status?.icon ?? '•'}
        </span>
        <div>
          <h2 className="text-lg font-semibold">{status?.title ?? account.status}</h2>
          <p className="text-xs font-semibold uppercase tracking-wide opacity-80">{status?.label ?? account.status}</p>
        </div>
      </div>
      {status && <p className="text-sm">{status.description}</p>}
      <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 text-sm">
        <dt className="opacity-70">Email terdaftar</dt>
        <dd className="font-medium">{account.account_email || '—'}</dd>
        <dt className="opacity-70">Nama bisnis</dt>
        <dd className="font-medium">{account.business_name || '—'}</dd>
      </dl>
      {account.is_blocking && (
        <div className="space-y-1">
          <ExternalLink href={GATEWAY_DASHBOARD_URL} className="text-sm font-semibold underline">
            Buka Xendit Dashboard →
          </ExternalLink>
          <p className="text-xs opacity-80">
            Tidak menemukan email? Periksa folder spam untuk email dari {GATEWAY_SENDER}.
          </p>
        </div>
      )}
      <button
        type="button"
        onClick={onRefresh}
        className="rounded-lg border border-current px-3 py-1.5 text-sm font-medium"
      >
        Refresh status
      </button>
    </div>
  );
}

function FeeTable({ highlighted }: { highlighted: boolean }) {
  return (
    <section
      data-testid="fee-table"
      data-highlighted={highlighted || undefined}
      className={`rounded-xl border p-5 text-sm ${
        highlighted ? 'border-green-300 bg-green-50' : 'border-[var(--border)] bg-[var(--surface)]'
      }`}
    >
      <h2 className="font-semibold">Biaya Transaksi (dibayar ke Xendit)</h2>
      <p className="mt-1 text-xs text-[var(--text2)]">
        Quilby tidak menambah biaya apa pun. Biaya dipotong langsung dari dana yang masuk.
      </p>
      <table className="mt-3 w-full">
        <tbody>
          {GATEWAY_FEES.map(([method, fee, note]) => (
            <tr key={method} className="border-t border-[var(--border)]">
              <td className="py-1.5 pr-2">{method}</td>
              <td className="py-1.5 text-right font-medium">
                {fee}
                {note && <span className="ml-1 text-xs font-normal text-[var(--text3)]">({note})</span>}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      <p className="mt-3 text-xs text-[var(--text3)]">Harga selain QRIS &amp; ShopeePay belum include PPN 11%.</p>
      <ExternalLink
        href={GATEWAY_PRICING_URL}
        className="mt-1 inline-block text-xs font-medium text-[var(--accent)] underline"
      >
        Lihat harga lengkap di Xendit →
      </ExternalLink>
    </section>
  );
}
