import { Copy, ExternalLink } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { openExternal } from '../ui/open_external';
import { otpStatus, type OtpChallenge } from './auth_api';

export const OTP_POLL_MS = 3_000;

function countdown(seconds: number): string {
  const m = Math.floor(seconds / 60);
  const s = seconds % 60;
  return `${m}:${String(s).padStart(2, '0')}`;
}

/** Shows the code to send over WhatsApp and waits for the service to receive it. */
export function WhatsAppVerifyDialog({
  challenge,
  onVerified,
  onClose,
}: {
  challenge: OtpChallenge;
  onVerified: (phone: string) => void;
  onClose: () => void;
}) {
  const [left, setLeft] = useState(challenge.expires_in);
  const done = useRef(false);
  const handlers = useRef({ onVerified, onClose });
  handlers.current = { onVerified, onClose };

  useEffect(() => {
    const tick = setInterval(() => setLeft((s) => Math.max(0, s - 1)), 1_000);
    const poll = setInterval(() => {
      void otpStatus(challenge.challenge_id).then(
        (answer) => {
          if (done.current) return;
          if (answer.status === 'verified') {
            done.current = true;
            toast.success('Nomor WhatsApp terverifikasi!');
            handlers.current.onVerified(answer.phone ?? '');
          } else if (answer.status === 'expired') {
            done.current = true;
            toast.error('Kode kedaluwarsa, ulangi verifikasi');
            handlers.current.onClose();
          }
        },
        () => undefined,
      );
    }, OTP_POLL_MS);
    return () => {
      clearInterval(tick);
      clearInterval(poll);
    };
  }, [challenge.challenge_id]);

  return (
    <div
      className="fixed inset-0 z-[1000] flex items-center justify-center bg-black/50 p-4"
      onMouseDown={(e) => e.target === e.currentTarget && onClose()}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="wa-verify-title"
        className="w-full max-w-md rounded-2xl bg-[var(--surface)] p-6 text-[var(--text)] shadow-2xl"
      >
        <h2 id="wa-verify-title" className="text-lg font-semibold">
          Verifikasi via WhatsApp
        </h2>
        <div className="mt-4 rounded-xl bg-[var(--surface2)] p-4 text-center">
          <p className="text-xs font-medium text-[var(--text2)]">Kode Verifikasi</p>
          <div className="mt-1 flex items-center justify-center gap-2">
            <span data-testid="otp-code" className="font-mono text-2xl font-bold tracking-widest">
              {challenge.code}
            </span>
            <button
              type="button"
              aria-label="Salin kode"
              onClick={() => {
                void navigator.clipboard?.writeText(challenge.code).then(
                  () => toast.success('Kode disalin'),
                  () => undefined,
                );
              }}
              className="rounded-md p-1 text-[var(--text2)] hover:bg-[var(--surface)]"
            >
              <Copy size={16} />
            </button>
          </div>
          <p className="mt-1 text-xs text-[var(--text3)]">({countdown(left)})</p>
        </div>
        <ol className="mt-4 list-decimal space-y-1 pl-5 text-sm text-[var(--text2)]">
          <li>Buka WhatsApp di HP Anda</li>
          <li>
            Kirim <strong>kode di atas</strong> ke nomor <strong>{challenge.number}</strong>
          </li>
          <li>Halaman ini otomatis lanjut setelah pesan diterima</li>
        </ol>
        <button
          type="button"
          onClick={() => void openExternal(challenge.deeplink)}
          className="mt-4 inline-flex w-full items-center justify-center gap-2 rounded-lg bg-[#25D366] py-2.5 text-sm font-semibold text-white"
        >
          <ExternalLink size={16} />
          Buka WhatsApp &amp; Kirim Kode
        </button>
        <p className="mt-3 text-center text-xs text-[var(--text3)]">Menunggu pesan Anda…</p>
        <div className="mt-4 flex justify-end">
          <button
            type="button"
            onClick={onClose}
            className="rounded-lg px-4 py-2 text-sm font-medium text-[var(--text2)] hover:bg-[var(--surface2)]"
          >
            Tutup
          </button>
        </div>
      </div>
    </div>
  );
}
