import { useCallback, useEffect, useRef, useState } from 'react';
import { Clock, KeyRound, LoaderCircle, Lock, ShieldX, Smartphone, X } from 'lucide-react';
import toast from 'react-hot-toast';
import {
  consumeApproved,
  ownerPinStatus,
  readApprovalRequest,
  requestRemoteApproval,
  serverErrorText,
  verifyOwnerPin,
} from '../../shared/approval/approval_api';
import { ModalFrame } from '../modal_frame';
import { PIN_LENGTH, PinDigits, type PinDigitsHandle } from './pin_digits';

export const APPROVAL_POLL_MS = 3_000;

export type GateState = 'pending' | 'needs_pin' | 'no_pin' | 'waiting' | 'rejected';

export interface ApprovalGateModalProps {
  surface: string;
  action: string;
  title?: string;
  answer: (approved: boolean) => void;
}

const emptyDigits = () => Array.from({ length: PIN_LENGTH }, () => '');

export function ApprovalGateModal({ surface, action, title, answer }: ApprovalGateModalProps) {
  const [state, setState] = useState<GateState>('pending');
  const [digits, setDigits] = useState(emptyDigits);
  const [verifying, setVerifying] = useState(false);
  const [requesting, setRequesting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [requestId, setRequestId] = useState<string | null>(null);
  const [rejectReason, setRejectReason] = useState('');
  const pinRef = useRef<PinDigitsHandle>(null);
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  // At opening: an approval given earlier for this surface lets the action through at once.
  useEffect(() => {
    let cancelled = false;
    (async () => {
      const approved = await consumeApproved(surface).catch(() => false);
      if (cancelled) return;
      if (approved) {
        answer(true);
        return;
      }
      const hasPin = await ownerPinStatus().catch(() => true);
      if (!cancelled) setState(hasPin ? 'needs_pin' : 'no_pin');
    })();
    return () => {
      cancelled = true;
    };
  }, [surface, answer]);

  useEffect(() => {
    if (state !== 'needs_pin') return;
    const t = setTimeout(() => pinRef.current?.focusFirst(), 120);
    return () => clearTimeout(t);
  }, [state]);

  // While waiting: ask every 3 s; a request that can no longer be approved ends the gate.
  useEffect(() => {
    if (state !== 'waiting' || !requestId) return;
    let stopped = false;
    const tick = async () => {
      let request;
      try {
        request = await readApprovalRequest(requestId);
      } catch {
        return; // the next tick tries again
      }
      if (stopped) return;
      if (request.status === 'approved') {
        answer(true);
      } else if (request.status === 'rejected') {
        setRejectReason(typeof request.reject_reason === 'string' ? request.reject_reason : '');
        setState('rejected');
      } else if (request.status === 'expired') {
        toast.error('Permintaan persetujuan kedaluwarsa. Ajukan lagi bila masih perlu.');
        answer(false);
      } else if (request.status === 'cancelled') {
        toast.error('Permintaan persetujuan dibatalkan.');
        answer(false);
      }
    };
    const timer = setInterval(() => void tick(), APPROVAL_POLL_MS);
    return () => {
      stopped = true;
      clearInterval(timer);
    };
  }, [state, requestId, answer]);

  const submitPin = useCallback(
    async (pin: string) => {
      if (verifying || pin.length !== PIN_LENGTH) return;
      setVerifying(true);
      setError(null);
      try {
        await verifyOwnerPin(pin, surface);
        answer(true);
      } catch (e) {
        if (!alive.current) return;
        setError(serverErrorText(e) ?? 'Verifikasi gagal');
        setDigits(emptyDigits());
        setTimeout(() => pinRef.current?.focusFirst(), 100);
      } finally {
        if (alive.current) setVerifying(false);
      }
    },
    [verifying, surface, answer],
  );

  const askRemote = async () => {
    setRequesting(true);
    setError(null);
    try {
      const id = await requestRemoteApproval(surface, action || 'melakukan perubahan');
      if (!alive.current) return;
      setRequestId(id);
      setState('waiting');
    } catch (e) {
      if (alive.current) setError(serverErrorText(e) ?? 'Gagal mengajukan persetujuan');
    } finally {
      if (alive.current) setRequesting(false);
    }
  };

  const phrase = action || 'melakukan perubahan';
  const closeButton = (label: string) => (
    <button
      type="button"
      onClick={() => answer(false)}
      className="w-full rounded-lg border border-[var(--border-default)] px-4 py-2.5 text-sm font-semibold text-[var(--text)] hover:bg-[var(--surface2)]"
    >
      {label}
    </button>
  );

  return (
    <ModalFrame
      layer="gate"
      labelledBy="approval-gate-title"
      backdropTestId="approval-backdrop"
      panelClassName="relative p-6"
      state={state}
      onDismiss={() => answer(false)}
    >
      <button
        type="button"
        aria-label="Tutup"
        onClick={() => answer(false)}
        className="absolute right-4 top-4 rounded-md p-1 text-[var(--text3)] hover:bg-[var(--surface2)]"
      >
        <X size={18} />
      </button>

      {(state === 'pending' || state === 'needs_pin') && (
        <div className="flex flex-col gap-4">
          <div className="flex items-center gap-3">
            <div className="flex h-11 w-11 items-center justify-center rounded-full bg-[var(--accent-light)] text-[var(--accent)]">
              {state === 'pending' ? <LoaderCircle size={22} className="animate-spin" /> : <Lock size={22} />}
            </div>
            <h2 id="approval-gate-title" className="pr-8 text-lg font-semibold">
              {title || 'Butuh PIN untuk Lanjut'}
            </h2>
          </div>
          <p className="text-sm text-[var(--text2)]">
            Role Anda boleh melihat data, tapi untuk {phrase} perlu PIN Owner / Manager.
          </p>
          <PinDigits
            ref={pinRef}
            digits={digits}
            disabled={state === 'pending' || verifying}
            onChange={(d) => {
              setDigits(d);
              if (error) setError(null);
            }}
            onComplete={(pin) => void submitPin(pin)}
          />
          {verifying && <p className="text-center text-sm text-[var(--text2)]">Memverifikasi...</p>}
          {error && (
            <p role="alert" className="text-center text-sm font-medium text-[var(--danger)]">
              {error}
            </p>
          )}
          <p className="flex items-center justify-center gap-1 text-xs text-[var(--text3)]">
            <KeyRound size={12} />
            Owner / Manager: cukup masukkan PIN Anda untuk menyetujui aksi ini
          </p>
          <div className="border-t border-[var(--border)] pt-4">
            <button
              type="button"
              disabled={state === 'pending' || requesting || verifying}
              onClick={() => void askRemote()}
              className="flex w-full items-center justify-center gap-2 rounded-lg border border-[var(--accent)] px-4 py-2.5 text-sm font-semibold text-[var(--accent)] hover:bg-[var(--accent-light)] disabled:opacity-50"
            >
              <Smartphone size={16} />
              Owner tidak di lokasi? Minta Persetujuan Jarak Jauh
            </button>
            <p className="mt-2 text-center text-xs text-[var(--text3)]">
              Owner/Manager akan menerima sticky note + notifikasi untuk Setujui / Tolak.
            </p>
          </div>
        </div>
      )}

      {state === 'no_pin' && (
        <div className="flex flex-col gap-4">
          <div className="flex items-center gap-3">
            <div className="flex h-11 w-11 items-center justify-center rounded-full bg-[var(--bg-warning)] text-[var(--warning)]">
              <Lock size={22} />
            </div>
            <h2 id="approval-gate-title" className="text-lg font-semibold">
              PIN Belum Diatur
            </h2>
          </div>
          <p className="text-sm text-[var(--text2)]">
            Untuk {phrase}, Owner harus mengatur PIN keamanan dulu di <strong>Pengaturan → PIN Keamanan</strong>. Minta
            Owner/Manager yang melakukannya.
          </p>
          {closeButton('Tutup')}
        </div>
      )}

      {state === 'waiting' && (
        <div className="flex flex-col gap-4">
          <div className="flex items-center gap-3">
            <div className="flex h-11 w-11 items-center justify-center rounded-full bg-[var(--accent-light)] text-[var(--accent)]">
              <Clock size={22} />
            </div>
            <h2 id="approval-gate-title" className="text-lg font-semibold">
              Menunggu Persetujuan…
            </h2>
          </div>
          <p className="text-sm text-[var(--text2)]">
            Permintaan untuk {phrase} sudah dikirim ke Owner/Manager (muncul sebagai sticky note + notifikasi di
            perangkat mereka). Begitu disetujui, aksi otomatis lanjut.
          </p>
          <p className="rounded-lg bg-[var(--surface2)] p-3 text-xs text-[var(--text2)]">
            Anda boleh menutup jendela ini — jika disetujui belakangan, ulangi aksi dan gate akan otomatis lolos
            (berlaku 30 menit).
          </p>
          {closeButton('Tutup & Lanjutkan Nanti')}
        </div>
      )}

      {state === 'rejected' && (
        <div className="flex flex-col gap-4">
          <div className="flex items-center gap-3">
            <div className="flex h-11 w-11 items-center justify-center rounded-full bg-[var(--bg-danger)] text-[var(--danger)]">
              <ShieldX size={22} />
            </div>
            <h2 id="approval-gate-title" className="text-lg font-semibold">
              Permintaan Ditolak
            </h2>
          </div>
          <p className="text-sm text-[var(--text2)]">Owner/Manager menolak permintaan untuk {phrase}.</p>
          {rejectReason.trim() !== '' && rejectReason.trim() !== '(tanpa alasan)' && (
            <p className="text-sm text-[var(--text)]">Alasan: "{rejectReason}"</p>
          )}
          {closeButton('Tutup')}
        </div>
      )}
    </ModalFrame>
  );
}
