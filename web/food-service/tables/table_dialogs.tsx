// The tables page's dialogs: the table form, the status panel, merge and transfer, the waiter
// calls and a table's reservations of today.
import { useState } from 'react';
import toast from 'react-hot-toast';
import { TitledDialog } from '../../ui/titled_dialog';
import type { DiningTable, Reservation, TableForm, WaiterCall } from './tables_api';
import {
  callTypeLabel,
  canAddItems,
  canStartOrder,
  LOCATIONS,
  locationLabel,
  reservationStatusLabel,
  SHAPES,
  STATUS_LOOK,
  STATUSES,
} from './table_rules';

const input = 'w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 py-2 text-sm';
const primary = 'rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white disabled:opacity-50';
const secondary = 'rounded-lg border border-[var(--border-default)] px-4 py-2 text-sm font-medium';

/** A labelled text or number field, or a choice among `choices` (value → label). */
function Field({
  label,
  value,
  onChange,
  placeholder,
  type = 'text',
  choices,
}: {
  label: string;
  value: string;
  onChange(value: string): void;
  placeholder?: string;
  type?: 'text' | 'number';
  choices?: Record<string, string>;
}) {
  return (
    <label className="block">
      {label}
      {choices ? (
        <select className={input} value={value} onChange={(e) => onChange(e.target.value)}>
          {Object.entries(choices).map(([id, text]) => (
            <option key={id} value={id}>
              {text}
            </option>
          ))}
        </select>
      ) : (
        <input
          className={input}
          type={type}
          placeholder={placeholder}
          {...(type === 'number' ? { min: 1, max: 100 } : {})}
          value={value}
          onChange={(e) => onChange(e.target.value)}
        />
      )}
    </label>
  );
}

export function TableFormDialog({
  table,
  onSave,
  onClose,
}: {
  table: DiningTable | null;
  onSave(form: TableForm): Promise<boolean>;
  onClose(): void;
}) {
  const [number, setNumber] = useState(table?.table_number ?? '');
  const [location, setLocation] = useState(table?.location ?? 'indoor');
  const [capacity, setCapacity] = useState(String(table?.capacity ?? 4));
  const [section, setSection] = useState(table?.section ?? '');
  const [shape, setShape] = useState(table?.shape ?? 'rectangle');
  const [notes, setNotes] = useState(table?.notes ?? '');
  const [saving, setSaving] = useState(false);

  const submit = async () => {
    if (!number.trim()) {
      toast.error('Nomor meja wajib diisi');
      return;
    }
    setSaving(true);
    const saved = await onSave({
      table_number: number,
      section: section.trim() ? section : null,
      location,
      capacity: Number(capacity) || 0,
      shape,
      notes: notes.trim() ? notes : null,
    });
    setSaving(false);
    if (saved) onClose();
  };

  return (
    <TitledDialog id="table-form" title={table ? 'Edit Meja' : 'Tambah Meja Baru'} onClose={onClose}>
      <div className="space-y-3 text-sm">
        <Field label="Nomor Meja *" value={number} onChange={setNumber} placeholder="A1, 01, VIP-1..." />
        <Field label="Lokasi" value={location} onChange={setLocation} choices={LOCATIONS} />
        <Field label="Kapasitas" value={capacity} onChange={setCapacity} type="number" />
        <Field label="Section (opsional)" value={section} onChange={setSection} placeholder="Lantai 1, Taman..." />
        <Field label="Bentuk" value={shape} onChange={setShape} choices={SHAPES} />
        <Field label="Catatan (opsional)" value={notes} onChange={setNotes} placeholder="Dekat jendela, di pojok..." />
      </div>
      <div className="mt-5 flex justify-end gap-2">
        <button type="button" className={secondary} onClick={onClose}>
          Batal
        </button>
        <button type="button" className={primary} disabled={saving} onClick={() => void submit()}>
          {saving ? 'Menyimpan...' : table ? 'Simpan' : 'Tambah'}
        </button>
      </div>
    </TitledDialog>
  );
}

export function StatusPanel({
  table,
  onSetStatus,
  onStartOrder,
  onAddItems,
  onClose,
}: {
  table: DiningTable;
  onSetStatus(status: string): void;
  onStartOrder(): void;
  onAddItems(): void;
  onClose(): void;
}) {
  const n = table.table_number;
  return (
    <TitledDialog id="table-status" title={`Meja ${n}`} subtitle="Ubah status meja" onClose={onClose}>
      <div className="grid grid-cols-2 gap-2">
        {STATUSES.map((s) => (
          <button
            key={s}
            type="button"
            aria-pressed={table.status === s}
            onClick={() => onSetStatus(s)}
            className={`rounded-xl border-2 px-3 py-3 text-sm font-semibold ${STATUS_LOOK[s].card} ${
              table.status === s ? 'ring-2 ring-[var(--accent)]' : ''
            }`}
          >
            {STATUS_LOOK[s].label}
          </button>
        ))}
      </div>
      <div className="mt-4 flex flex-col gap-2">
        {canStartOrder(table) && (
          <button type="button" className={primary} onClick={onStartOrder}>
            Buat Pesanan untuk Meja {n}
          </button>
        )}
        {canAddItems(table) && (
          <button type="button" className={primary} onClick={onAddItems}>
            Tambah Item — Meja {n}
          </button>
        )}
        <button type="button" className={secondary} onClick={onClose}>
          Tutup
        </button>
      </div>
    </TitledDialog>
  );
}

export function MergeDialog({
  tables,
  onMerge,
  onClose,
}: {
  tables: DiningTable[];
  onMerge(ids: string[]): Promise<boolean>;
  onClose(): void;
}) {
  const [picked, setPicked] = useState<string[]>([]);
  const [saving, setSaving] = useState(false);
  const choices = tables.filter((t) => t.status === 'available' || t.status === 'occupied');
  const toggle = (id: string) => setPicked((p) => (p.includes(id) ? p.filter((x) => x !== id) : [...p, id]));
  const submit = async () => {
    if (picked.length < 2) {
      toast.error('Pilih minimal 2 meja');
      return;
    }
    setSaving(true);
    const done = await onMerge(picked);
    setSaving(false);
    if (done) onClose();
  };
  return (
    <TitledDialog
      id="table-merge"
      title="Gabung Meja"
      subtitle="Pilih minimal 2 meja untuk digabungkan. Meja pertama menjadi meja utama."
      onClose={onClose}
    >
      <div className="grid max-h-72 grid-cols-3 gap-2 overflow-auto">
        {choices.map((t) => {
          const at = picked.indexOf(t.id);
          return (
            <button
              key={t.id}
              type="button"
              aria-pressed={at >= 0}
              onClick={() => toggle(t.id)}
              className={`rounded-lg border-2 px-2 py-2 text-sm ${
                at >= 0 ? 'border-[var(--accent)] bg-[var(--accent-light)]' : 'border-[var(--border-default)]'
              }`}
            >
              <span className="font-semibold">{t.table_number}</span>
              {at >= 0 && <span className="ml-1 text-xs">({at + 1})</span>}
            </button>
          );
        })}
      </div>
      <div className="mt-5 flex justify-end gap-2">
        <button type="button" className={secondary} onClick={onClose}>
          Batal
        </button>
        <button type="button" className={primary} disabled={picked.length < 2 || saving} onClick={() => void submit()}>
          {saving ? 'Menggabung...' : `Gabung (${picked.length})`}
        </button>
      </div>
    </TitledDialog>
  );
}

export function TransferDialog({
  tables,
  onTransfer,
  onClose,
}: {
  tables: DiningTable[];
  onTransfer(from: string, to: string): Promise<boolean>;
  onClose(): void;
}) {
  const [from, setFrom] = useState('');
  const [to, setTo] = useState('');
  const [saving, setSaving] = useState(false);
  const submit = async () => {
    if (!from || !to) {
      toast.error('Pilih meja asal dan tujuan');
      return;
    }
    setSaving(true);
    const done = await onTransfer(from, to);
    setSaving(false);
    if (done) onClose();
  };
  return (
    <TitledDialog
      id="table-transfer"
      title="Pindah Transaksi"
      subtitle="Pindahkan transaksi dari satu meja ke meja lain."
      onClose={onClose}
    >
      <div className="space-y-3 text-sm">
        <label className="block">
          Dari Meja (Occupied)
          <select className={input} value={from} onChange={(e) => setFrom(e.target.value)}>
            <option value="">—</option>
            {tables
              .filter((t) => t.status === 'occupied')
              .map((t) => (
                <option key={t.id} value={t.id}>
                  {t.table_number} — #{t.transaction_number || '?'}
                </option>
              ))}
          </select>
        </label>
        <label className="block">
          Ke Meja (Available)
          <select className={input} value={to} onChange={(e) => setTo(e.target.value)}>
            <option value="">—</option>
            {tables
              .filter((t) => t.status === 'available')
              .map((t) => (
                <option key={t.id} value={t.id}>
                  {t.table_number} — {locationLabel(t.location)}
                </option>
              ))}
          </select>
        </label>
      </div>
      <div className="mt-5 flex justify-end gap-2">
        <button type="button" className={secondary} onClick={onClose}>
          Batal
        </button>
        <button type="button" className={primary} disabled={saving} onClick={() => void submit()}>
          {saving ? 'Memindah...' : 'Pindahkan'}
        </button>
      </div>
    </TitledDialog>
  );
}

const callTime = (iso: string) => {
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? '' : d.toLocaleTimeString('id-ID', { hour: '2-digit', minute: '2-digit' });
};

export function CallsDialog({
  calls,
  onAcknowledge,
  onClose,
}: {
  calls: WaiterCall[];
  onAcknowledge(call: WaiterCall): void;
  onClose(): void;
}) {
  return (
    <TitledDialog id="waiter-calls" title="Panggilan Pelayan" onClose={onClose}>
      <ul className="space-y-2">
        {calls.map((c) => (
          <li key={c.id} className="flex items-center gap-3 rounded-lg border border-[var(--border)] p-3 text-sm">
            <div className="min-w-0 flex-1">
              <p className="font-semibold">
                Meja {c.table_number || '?'} · {callTypeLabel(c.call_type)}
              </p>
              {c.message && <p className="text-[var(--text2)]">{c.message}</p>}
              <p className="text-xs text-[var(--text3)]">{callTime(c.created_at)}</p>
            </div>
            <button type="button" className={primary} onClick={() => onAcknowledge(c)}>
              Tanggapi
            </button>
          </li>
        ))}
      </ul>
    </TitledDialog>
  );
}

export function ReservationsDialog({
  table,
  reservations,
  onClose,
}: {
  table: DiningTable;
  reservations: Reservation[];
  onClose(): void;
}) {
  const sorted = [...reservations].sort((a, b) =>
    String(a.reservation_time ?? '').localeCompare(String(b.reservation_time ?? '')),
  );
  return (
    <TitledDialog id="table-reservations" title={`📅 Reservasi Meja ${table.table_number}`} onClose={onClose}>
      {sorted.length === 0 ? (
        <p className="text-sm text-[var(--text2)]">Tidak ada reservasi</p>
      ) : (
        <ul className="space-y-2 text-sm">
          {sorted.map((r, i) => (
            <li key={r.id ?? i} className="rounded-lg border border-[var(--border)] p-3">
              <p className="font-semibold">
                {String(r.reservation_time ?? '').slice(0, 5)} · {reservationStatusLabel(r.status)}
              </p>
              <p>
                {r.customer_name} {r.customer_phone}
              </p>
              <p className="text-xs text-[var(--text2)]">
                👥 {r.party_size ?? 0} tamu · ⏱ {r.duration_minutes ?? 0}m
              </p>
              {r.special_request && <p className="text-xs">📝 {r.special_request}</p>}
            </li>
          ))}
        </ul>
      )}
    </TitledDialog>
  );
}
