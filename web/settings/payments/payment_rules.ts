// The payment pages' rules: the onboarding statuses, the reconciliation's date presets, how a
// gateway payment shows, and what a refund sends.
import { addDays, jakartaDate } from '../../shared/jakarta_date';
import type { BadgeVariant } from '../../ui/table_kit';

export interface OnboardingStatus {
  title: string;
  label: string;
  description: string;
  icon: string;
  /** The card's colours. */
  tone: string;
}

export const ONBOARDING_STATUSES: Record<string, OnboardingStatus> = {
  INVITED: {
    title: 'Cek email Anda dari Xendit',
    label: 'Menunggu verifikasi email',
    description:
      'Xendit telah mengirim email ke alamat di bawah. Klik link verifikasi untuk membuat akun Xendit dan lanjut ke proses KYC.',
    icon: '📧',
    tone: 'border-violet-200 bg-violet-50 text-violet-900',
  },
  REGISTERED: {
    title: 'Lengkapi profil di Xendit Dashboard',
    label: 'Profil belum lengkap',
    description:
      'Anda sudah membuat akun Xendit. Lanjutkan dengan mengisi profil bisnis dan upload dokumen KYC di dashboard Xendit.',
    icon: '📝',
    tone: 'border-amber-200 bg-amber-50 text-amber-900',
  },
  AWAITING_DOCS: {
    title: 'Lengkapi dokumen KYC',
    label: 'Dokumen kurang',
    description:
      'Beberapa dokumen masih kurang atau perlu diperbaiki. Cek detail di Xendit Dashboard untuk daftar dokumen yang diperlukan.',
    icon: '📄',
    tone: 'border-amber-200 bg-amber-50 text-amber-900',
  },
  PENDING_VERIFICATION: {
    title: 'Sedang direview Xendit',
    label: 'Review (1–3 hari kerja)',
    description:
      'Dokumen Anda sudah lengkap dan sedang diperiksa oleh tim Xendit. Proses biasanya selesai dalam 1–3 hari kerja. Anda akan menerima email update saat status berubah.',
    icon: '⏳',
    tone: 'border-blue-200 bg-blue-50 text-blue-900',
  },
  LIVE: {
    title: 'Pembayaran Digital Aktif!',
    label: 'Aktif',
    description:
      'Akun Anda sudah live. Customer dapat membayar via QRIS, e-wallet, atau virtual account, dan dana akan settle langsung ke rekening Anda di Xendit (auto-transfer ke bank).',
    icon: '✅',
    tone: 'border-green-200 bg-green-50 text-green-900',
  },
  SUSPENDED: {
    title: 'Akun Disuspend',
    label: 'Disuspend',
    description:
      'Akun pembayaran Anda di Xendit sedang disuspend. Hubungi support Xendit untuk informasi lebih lanjut.',
    icon: '⚠',
    tone: 'border-red-200 bg-red-50 text-red-900',
  },
};

/** The gateway's fees as its pricing page lists them: method, fee, and a note. */
export const GATEWAY_FEES: readonly (readonly [string, string, string?])[] = [
  ['QRIS', '0,7%*', 'incl. PPN'],
  ['GoPay', '2,0%'],
  ['OVO', '1,5% – 3,18%', 'varies'],
  ['DANA', '1,5% (PIN) / 3,0% (tanpa PIN)'],
  ['ShopeePay', '2,0% – 4,0%*', 'incl. PPN'],
  ['Virtual Account (BCA/BNI/BRI/Mandiri)', 'Rp 4.000 / transaksi'],
  ['Kartu Kredit/Debit', '2,9% + Rp 2.000'],
  ['Alfamart', 'Rp 5.000'],
  ['Indomaret', 'Rp 5.500'],
  ['Direct Debit BRI', '1,9%'],
  ['Disbursement (settle ke bank Anda)', 'Rp 2.500 / transfer'],
];

export type RangePreset = 'today' | '7d' | '30d' | 'custom';

export const RANGE_PRESETS: readonly { id: RangePreset; label: string }[] = [
  { id: 'today', label: 'Hari ini' },
  { id: '7d', label: '7 hari' },
  { id: '30d', label: '30 hari' },
  { id: 'custom', label: 'Custom' },
];

export interface DateRange {
  from: string;
  to: string;
}

/** The range a preset asks for, ending today in Jakarta; "Custom" keeps the dates it has. */
export function presetRange(preset: RangePreset, nowMs: number, current: DateRange): DateRange {
  const today = jakartaDate(nowMs);
  if (preset === 'today') return { from: today, to: today };
  if (preset === '7d') return { from: addDays(today, -6), to: today };
  if (preset === '30d') return { from: addDays(today, -29), to: today };
  return current;
}

/** "QRIS" stays; "EWALLET_SHOPEEPAY" is "Shopeepay"; "VA_BCA" is "VA BCA"; others as they are. */
export function methodLabel(method: string): string {
  if (method.startsWith('EWALLET_')) {
    const name = method.slice('EWALLET_'.length);
    return name.charAt(0).toUpperCase() + name.slice(1).toLowerCase();
  }
  if (method.startsWith('VA_')) return `VA ${method.slice('VA_'.length)}`;
  return method;
}

const JAKARTA_TIME = new Intl.DateTimeFormat('id-ID', {
  dateStyle: 'short',
  timeStyle: 'short',
  timeZone: 'Asia/Jakarta',
});

/** The payment's time in Jakarta, "-" when it has none. */
export function paymentTime(createdAt: string | null | undefined): string {
  if (!createdAt) return '-';
  const ms = Date.parse(createdAt);
  return Number.isNaN(ms) ? '-' : JAKARTA_TIME.format(ms);
}

export function statusVariant(status: string): BadgeVariant {
  if (status === 'PAID') return 'success';
  if (status === 'PENDING') return 'info';
  if (status === 'FAILED') return 'danger';
  return 'neutral';
}

export const REFUND_REASONS: readonly { value: string; label: string }[] = [
  { value: 'REQUESTED_BY_CUSTOMER', label: 'Permintaan customer' },
  { value: 'DUPLICATE', label: 'Transaksi duplikat' },
  { value: 'CANCELLATION', label: 'Pesanan dibatalkan' },
  { value: 'FRAUDULENT', label: 'Indikasi fraud' },
  { value: 'OTHERS', label: 'Lainnya' },
];

export const MAX_REFUND_NOTE = 500;

export interface RefundBody {
  reason: string;
  reason_note?: string;
  amount?: number;
}

/** A QRIS refund is always whole and names no amount; another names it only when partial. */
export function refundBody(
  payment: { PaymentMethod: string; Amount: number },
  reason: string,
  note: string,
  amount: number,
): RefundBody {
  const body: RefundBody = { reason };
  const trimmed = note.trim();
  if (trimmed) body.reason_note = trimmed;
  if (payment.PaymentMethod !== 'QRIS' && amount !== payment.Amount) body.amount = amount;
  return body;
}
