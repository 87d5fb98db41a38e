// "Reservasi Baru" and "Edit Reservasi": the form, with customer suggestions from two typed
// characters on.
import { useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { errorText } from '../../cloud/api_errors';
import { LabelledInput, LabelledSelect } from '../../ui/labelled_input';
import { TitledDialog } from '../../ui/titled_dialog';
import { type CustomerSuggestion, type OrderableTable, saveReservation, suggestCustomers } from './reservations_api';
import {
  emptyForm,
  formOf,
  type Reservation,
  reservationBody,
  type ReservationForm,
  SOURCES,
} from './reservation_rules';

const SUGGEST_AFTER_MS = 300;

export function ReservationFormDialog({
  outletId,
  reservation,
  tables,
  today,
  onClose,
  onSaved,
}: {
  outletId: string;
  reservation: Reservation | null;
  tables: OrderableTable[];
  today: string;
  onClose(): void;
  onSaved(): void;
}) {
  const [form, setForm] = useState<ReservationForm>(() => (reservation ? formOf(reservation) : emptyForm(today)));
  const [suggestions, setSuggestions] = useState<CustomerSuggestion[]>([]);
  const [saving, setSaving] = useState(false);
  const typed = useRef(0);
  // The name a suggestion filled in asks for no suggestions of its own.
  const picked = useRef<string | null>(null);
  const put = <K extends keyof ReservationForm>(key: K, value: ReservationForm[K]) =>
    setForm((f) => ({ ...f, [key]: value }));

  useEffect(() => {
    const text = form.customerName.trim();
    const asked = ++typed.current;
    if (text.length < 2 || form.customerName === picked.current) {
      setSuggestions([]);
      return;
    }
    const timer = setTimeout(() => {
      void suggestCustomers(text).then((list) => asked === typed.current && setSuggestions(list));
    }, SUGGEST_AFTER_MS);
    return () => clearTimeout(timer);
  }, [form.customerName]);

  const pick = (c: CustomerSuggestion) => {
    picked.current = c.name;
    setForm((f) => ({ ...f, customerName: c.name, customerPhone: c.phone ?? '', customerEmail: c.email ?? '' }));
    setSuggestions([]);
  };

  const submit = async () => {
    if (!form.customerName.trim()) {
      toast.error('Nama wajib diisi');
      return;
    }
    setSaving(true);
    try {
      await saveReservation(reservation?.id ?? null, reservationBody(outletId, form));
      toast.success(reservation ? 'Reservasi diupdate' : 'Reservasi dibuat');
      onSaved();
    } catch (e) {
      toast.error(errorText(e, 'Gagal'));
    } finally {
      setSaving(false);
    }
  };

  return (
    <TitledDialog
      id="reservation-form"
      title={reservation ? 'Edit Reservasi' : 'Reservasi Baru'}
      onClose={onClose}
      size="lg"
    >
      <div className="max-h-[70vh] space-y-3 overflow-y-auto pr-1">
        <div className="relative">
          <LabelledInput
            label="Nama Pelanggan *"
            placeholder="Ketik nama untuk cari..."
            value={form.customerName}
            onChange={(v) => put('customerName', v)}
          />
          {suggestions.length > 0 && (
            <ul
              role="listbox"
              aria-label="Saran pelanggan"
              className="absolute z-10 mt-1 w-full rounded-lg border border-[var(--border)] bg-[var(--surface)] shadow-lg"
            >
              {suggestions.map((c) => (
                <li key={c.id}>
                  <button
                    type="button"
                    role="option"
                    aria-selected={false}
                    onClick={() => pick(c)}
                    className="flex w-full justify-between px-3 py-2 text-left text-sm hover:bg-[var(--surface2)]"
                  >
                    <span>
                      {c.name} <span className="text-[var(--text3)]">{c.phone}</span>
                    </span>
                    {c.tier && c.tier !== 'regular' && (
                      <span className="text-xs font-semibold">{c.tier.toUpperCase()}</span>
                    )}
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
        <div className="grid grid-cols-2 gap-2">
          <LabelledInput
            label="No. HP"
            placeholder="08xxx"
            value={form.customerPhone}
            onChange={(v) => put('customerPhone', v)}
          />
          <LabelledInput
            label="Email"
            placeholder="optional"
            value={form.customerEmail}
            onChange={(v) => put('customerEmail', v)}
          />
        </div>
        <div className="grid grid-cols-3 gap-2">
          <LabelledInput label="Tanggal *" type="date" value={form.date} onChange={(v) => put('date', v)} />
          <LabelledInput label="Jam *" type="time" value={form.time} onChange={(v) => put('time', v)} />
          <LabelledInput
            label="Durasi (menit)"
            type="number"
            value={form.duration}
            onChange={(v) => put('duration', v)}
          />
        </div>
        <div className="flex items-end gap-4">
          <div className="text-sm">
            <p>Jumlah Tamu *</p>
            <div className="flex items-center gap-2">
              <button
                type="button"
                aria-label="Kurangi tamu"
                className="rounded-lg border px-3 py-1"
                onClick={() => put('partySize', Math.max(1, form.partySize - 1))}
              >
                -
              </button>
              <span data-testid="party-size">{form.partySize}</span>
              <button
                type="button"
                aria-label="Tambah tamu"
                className="rounded-lg border px-3 py-1"
                onClick={() => put('partySize', form.partySize + 1)}
              >
                +
              </button>
            </div>
          </div>
          <div className="flex-1">
            <LabelledInput
              label="Blokir Meja (menit)"
              type="number"
              min={0}
              value={form.blocking}
              onChange={(v) => put('blocking', v)}
            />
            <p className="text-xs text-[var(--text3)]">Meja diblokir {form.blocking || 0}m sebelum</p>
          </div>
        </div>
        <LabelledSelect
          label="Meja"
          value={form.tableId}
          onChange={(id) => {
            const t = tables.find((x) => x.id === id);
            setForm((f) => ({ ...f, tableId: t?.id ?? '', tableNumber: t?.table_number ?? '' }));
          }}
          options={[
            ['', 'Belum ditentukan'],
            ...tables.map((t) => [t.id, `Meja ${t.table_number} (${t.capacity ?? 0})`] as const),
          ]}
        />
        <LabelledSelect
          label="Sumber"
          value={form.source}
          onChange={(v) => put('source', v)}
          options={Object.entries(SOURCES)}
        />
        <LabelledInput
          label="Catatan"
          placeholder="Catatan internal"
          value={form.notes}
          onChange={(v) => put('notes', v)}
        />
        <LabelledInput
          label="Permintaan Khusus"
          placeholder="Ulang tahun, kursi tinggi, dll"
          value={form.specialRequest}
          onChange={(v) => put('specialRequest', v)}
        />
      </div>
      <div className="mt-4 flex justify-end gap-2">
        <button type="button" onClick={onClose} className="rounded-lg border px-4 py-2 text-sm">
          Batal
        </button>
        <button
          type="button"
          disabled={saving}
          onClick={() => void submit()}
          className="rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white disabled:opacity-50"
        >
          {saving ? 'Menyimpan...' : reservation ? 'Update' : 'Buat Reservasi'}
        </button>
      </div>
    </TitledDialog>
  );
}
