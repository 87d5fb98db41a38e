// The reservations page's dialogs: a reservation's details with its actions, and the two
// questions asked before cancelling or marking a no-show.
import { useState, type ReactNode } from 'react';
import { TitledDialog } from '../../ui/titled_dialog';
import { blockingOf, dayLabel, hhmm, offers, type Reservation, statusLook } from './reservation_rules';

export interface ReservationActions {
  confirm(r: Reservation): void;
  seat(r: Reservation): void;
  complete(r: Reservation): void;
  remind(r: Reservation): void;
  cancel(r: Reservation): void;
  noShow(r: Reservation): void;
}

export function StatusPill({ status }: { status: string }) {
  const look = statusLook(status);
  return (
    <span
      className="rounded-full px-2 py-0.5 text-xs font-semibold"
      style={{ color: look.color, background: `${look.color}1a` }}
    >
      {look.label}
    </span>
  );
}

const primary = 'rounded-lg bg-[var(--accent)] px-3 py-2 text-sm font-semibold text-white';
const secondary = 'rounded-lg border border-[var(--border-default)] px-3 py-2 text-sm font-semibold';

function Fact({ label, value }: { label: string; value: string | number | null | undefined }) {
  if (value === null || value === undefined || value === '') return null;
  return (
    <div className="flex justify-between gap-4">
      <span className="text-[var(--text2)]">{label}</span>
      <span className="text-right">{value}</span>
    </div>
  );
}

export function DetailDialog({
  reservation: r,
  onClose,
  actions,
}: {
  reservation: Reservation;
  onClose(): void;
  actions: ReservationActions;
}) {
  const can = offers(r);
  return (
    <TitledDialog id="reservation-detail" title="Detail Reservasi" onClose={onClose}>
      <div className="space-y-1 text-sm">
        <StatusPill status={r.status} />
        <Fact label="Pelanggan" value={r.customer_name} />
        <Fact label="Telepon" value={r.customer_phone} />
        <Fact label="Email" value={r.customer_email} />
        <Fact label="Tanggal" value={dayLabel(r.reservation_date)} />
        <Fact label="Jam" value={`${hhmm(r.reservation_time)}${r.end_time ? ` - ${hhmm(r.end_time)}` : ''}`} />
        <Fact label="Durasi" value={`${r.duration_minutes ?? 90} menit`} />
        <Fact label="Blokir meja" value={`${blockingOf(r)} menit sebelum`} />
        <Fact label="Tamu" value={`${r.party_size} orang`} />
        <Fact label="Meja" value={r.table_number ? `Meja ${r.table_number}` : '—'} />
        {r.notes && <p>Catatan: {r.notes}</p>}
        {r.special_request && <p>Permintaan: {r.special_request}</p>}
        {r.cancel_reason && <p>Alasan batal: {r.cancel_reason}</p>}
      </div>
      <div className="mt-4 flex flex-wrap gap-2">
        {can.confirm && (
          <button type="button" className={primary} onClick={() => actions.confirm(r)}>
            Konfirmasi
          </button>
        )}
        {can.seat && (
          <button type="button" className={primary} onClick={() => actions.seat(r)}>
            Dudukkan Tamu
          </button>
        )}
        {can.complete && (
          <button type="button" className={primary} onClick={() => actions.complete(r)}>
            Selesai
          </button>
        )}
        {can.remind && (
          <button type="button" className={secondary} onClick={() => actions.remind(r)}>
            Kirim Reminder WhatsApp
          </button>
        )}
        {can.reminded && <p className="text-sm text-green-700">✓ Reminder WhatsApp sudah dikirim</p>}
        {can.close && (
          <>
            <button type="button" className={secondary} onClick={() => actions.noShow(r)}>
              No Show
            </button>
            <button type="button" className={`${secondary} text-red-700`} onClick={() => actions.cancel(r)}>
              Batalkan
            </button>
          </>
        )}
      </div>
    </TitledDialog>
  );
}

function Question({
  id,
  title,
  text,
  onClose,
  onConfirm,
  children,
}: {
  id: string;
  title: string;
  text: string;
  onClose(): void;
  onConfirm(): Promise<void>;
  children?: ReactNode;
}) {
  const [busy, setBusy] = useState(false);
  return (
    <TitledDialog id={id} title={title} onClose={onClose}>
      <p className="text-sm text-[var(--text2)]">{text}</p>
      {children}
      <div className="mt-4 flex justify-end gap-2">
        <button type="button" className={secondary} onClick={onClose}>
          Tidak
        </button>
        <button
          type="button"
          disabled={busy}
          className={`${primary} bg-red-600`}
          onClick={() => {
            setBusy(true);
            void onConfirm().finally(() => setBusy(false));
          }}
        >
          Ya, Lanjutkan
        </button>
      </div>
    </TitledDialog>
  );
}

export function CancelDialog({ onClose, onConfirm }: { onClose(): void; onConfirm(reason: string): Promise<void> }) {
  const [reason, setReason] = useState('');
  return (
    <Question
      id="reservation-cancel"
      title="Batalkan Reservasi?"
      text="Masukkan alasan pembatalan:"
      onClose={onClose}
      onConfirm={() => onConfirm(reason)}
    >
      <input
        aria-label="Alasan pembatalan"
        placeholder="Alasan..."
        value={reason}
        onChange={(e) => setReason(e.target.value)}
        className="mt-2 w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 py-2 text-sm"
      />
    </Question>
  );
}

export function NoShowDialog({ onClose, onConfirm }: { onClose(): void; onConfirm(): Promise<void> }) {
  return (
    <Question
      id="reservation-no-show"
      title="Tandai Tidak Datang?"
      text="Tamu tidak datang sesuai reservasi. Meja akan dirilis otomatis."
      onClose={onClose}
      onConfirm={onConfirm}
    />
  );
}
