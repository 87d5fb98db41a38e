// The screen "reservations": the selected outlet's table reservations of one (UTC) day, their
// steps, and the form that makes and edits them.
import { useCallback, useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { CalendarCheck, ChevronLeft, ChevronRight, Eye, Pencil, Plus, Search } from 'lucide-react';
import { useAuthStore } from '../../cloud/auth_store';
import { errorText } from '../../cloud/api_errors';
import { PageHeader } from '../../ui/page_header';
import { CancelDialog, DetailDialog, NoShowDialog, type ReservationActions, StatusPill } from './reservation_dialogs';
import { ReservationFormDialog } from './reservation_form';
import {
  cancelReservation,
  completeReservation,
  confirmReservation,
  daySummary,
  listReservations,
  markNoShow,
  orderableTables,
  type OrderableTable,
  seatReservation,
  sendReminder,
} from './reservations_api';
import {
  blockingOf,
  type DaySummary,
  dayLabel,
  FILTERS,
  hhmm,
  offers,
  type Reservation,
  shiftDay,
  SUMMARY_CHIPS,
  todayUtc,
} from './reservation_rules';

const iconButton =
  'rounded-lg border border-[var(--border-default)] p-2 text-[var(--text2)] hover:bg-[var(--surface2)]';
const rowButton = 'rounded-md px-2 py-1 text-xs font-semibold';

/** The row's buttons for what the reservation offers, in the table's order. */
function rowActions(r: Reservation, actions: ReservationActions) {
  const can = offers(r);
  const all: { show: boolean; title: string; label: string; look: string; run(r: Reservation): void }[] = [
    {
      show: can.confirm,
      title: 'Konfirmasi',
      label: 'Konfirmasi',
      look: 'bg-blue-50 text-blue-700',
      run: actions.confirm,
    },
    {
      show: can.seat,
      title: 'Dudukkan → meja terisi',
      label: 'Dudukkan',
      look: 'bg-green-50 text-green-700',
      run: actions.seat,
    },
    {
      show: can.complete,
      title: 'Selesai → meja cleaning',
      label: 'Selesai',
      look: 'bg-emerald-50 text-emerald-700',
      run: actions.complete,
    },
    {
      show: can.remind,
      title: 'Kirim Reminder WA',
      label: 'WA',
      look: 'bg-green-50 text-green-800',
      run: actions.remind,
    },
    { show: can.close, title: 'Tidak Datang', label: 'Tidak Datang', look: 'bg-neutral-100', run: actions.noShow },
    { show: can.close, title: 'Batalkan', label: 'Batalkan', look: 'bg-red-50 text-red-700', run: actions.cancel },
  ];
  return all.filter((a) => a.show);
}

export function ReservationsPage() {
  const outletId = useAuthStore((s) => s.outletId);
  const [day, setDay] = useState(() => todayUtc());
  const [status, setStatus] = useState('');
  const [search, setSearch] = useState('');
  const [list, setList] = useState<Reservation[]>([]);
  const [summary, setSummary] = useState<DaySummary | null>(null);
  const [loading, setLoading] = useState(false);
  const [tables, setTables] = useState<OrderableTable[]>([]);
  const [editing, setEditing] = useState<Reservation | 'new' | null>(null);
  const [detail, setDetail] = useState<Reservation | null>(null);
  const [cancelling, setCancelling] = useState<Reservation | null>(null);
  const [absent, setAbsent] = useState<Reservation | null>(null);
  const generation = useRef(0);

  const load = useCallback(async () => {
    if (!outletId) return;
    const asked = ++generation.current;
    setLoading(true);
    const [rows, counts] = await Promise.allSettled([
      listReservations(outletId, day, status, search),
      daySummary(outletId, day),
    ]);
    if (asked !== generation.current) return;
    if (rows.status === 'fulfilled') setList(rows.value);
    if (counts.status === 'fulfilled') setSummary(counts.value);
    setLoading(false);
  }, [outletId, day, status, search]);

  useEffect(() => {
    void load();
  }, [load]);

  useEffect(() => {
    if (!outletId) return;
    let live = true;
    void orderableTables(outletId).then((t) => live && setTables(t));
    return () => {
      live = false;
    };
  }, [outletId]);

  const run = async (write: () => Promise<unknown>, done: string): Promise<boolean> => {
    try {
      await write();
    } catch (e) {
      toast.error(errorText(e, 'Gagal'));
      return false;
    }
    toast.success(done);
    await load();
    return true;
  };

  const actions: ReservationActions = {
    confirm: (r) => void run(() => confirmReservation(r.id), 'Dikonfirmasi'),
    seat: (r) => void run(() => seatReservation(r), 'Tamu duduk — meja diupdate'),
    complete: (r) => void run(() => completeReservation(r.id), 'Selesai — meja dirilis'),
    remind: (r) => void run(() => sendReminder(r.id), 'Reminder WhatsApp dikirim'),
    cancel: (r) => setCancelling(r),
    noShow: (r) => setAbsent(r),
  };
  const fromDetail = (act: (r: Reservation) => void) => (r: Reservation) => {
    setDetail(null);
    act(r);
  };

  const today = todayUtc();
  return (
    <div className="flex min-h-full flex-col" data-screen="reservations">
      <PageHeader
        icon={<CalendarCheck size={20} />}
        title="Reservasi"
        subtitle={`${summary?.total ?? 0} reservasi · ${summary?.guests ?? 0} tamu`}
        actions={
          <button
            type="button"
            data-tour="reservations-add"
            onClick={() => setEditing('new')}
            className="inline-flex items-center gap-1 rounded-lg bg-[var(--accent)] px-3 py-2 text-sm font-semibold text-white"
          >
            <Plus size={16} /> Reservasi Baru
          </button>
        }
      />
      <div className="flex flex-wrap items-center gap-2 border-b border-[var(--border)] px-6 py-3">
        <button
          type="button"
          aria-label="Hari sebelumnya"
          className={iconButton}
          onClick={() => setDay((d) => shiftDay(d, -1))}
        >
          <ChevronLeft size={16} />
        </button>
        <input
          type="date"
          aria-label="Tanggal"
          value={day}
          onChange={(e) => e.target.value && setDay(e.target.value)}
          className="rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-2 py-1.5 text-sm"
        />
        <button
          type="button"
          aria-label="Hari berikutnya"
          className={iconButton}
          onClick={() => setDay((d) => shiftDay(d, 1))}
        >
          <ChevronRight size={16} />
        </button>
        {day !== today && (
          <button
            type="button"
            onClick={() => setDay(today)}
            className="rounded-lg px-2 py-1 text-sm text-[var(--accent)]"
          >
            Hari Ini
          </button>
        )}
        <div className="flex flex-wrap gap-1" role="tablist" aria-label="Status">
          {FILTERS.map((f) => (
            <button
              key={f.label}
              type="button"
              role="tab"
              aria-selected={status === f.status}
              onClick={() => setStatus(f.status)}
              className={`rounded-full px-3 py-1 text-xs font-semibold ${
                status === f.status ? 'bg-[var(--accent)] text-white' : 'bg-[var(--surface2)] text-[var(--text2)]'
              }`}
            >
              {f.label}
            </button>
          ))}
        </div>
        <label className="ml-auto flex items-center gap-2 rounded-lg border border-[var(--border-default)] px-2 py-1.5">
          <Search size={16} className="text-[var(--text3)]" />
          <input
            aria-label="Cari reservasi"
            placeholder="Cari nama/HP..."
            value={search}
            onChange={(e) => setSearch(e.target.value)}
            onKeyDown={(e) => e.key === 'Enter' && void load()}
            className="bg-transparent text-sm outline-none"
          />
        </label>
      </div>
      {summary && (
        <div className="flex flex-wrap gap-2 px-6 pt-3" data-testid="reservation-summary">
          {SUMMARY_CHIPS.filter((c) => summary[c.key] > 0).map((c) => (
            <span key={c.key} className="rounded-full bg-[var(--surface2)] px-3 py-1 text-xs font-semibold">
              {summary[c.key]} {c.label}
            </span>
          ))}
          {summary.guests > 0 && (
            <span className="rounded-full bg-[var(--surface2)] px-3 py-1 text-xs font-semibold">
              {summary.guests} tamu
            </span>
          )}
        </div>
      )}
      <div className="flex-1 p-6">
        {loading && list.length === 0 ? (
          <p className="text-sm text-[var(--text2)]">Memuat...</p>
        ) : list.length === 0 ? (
          <p className="py-16 text-center text-[var(--text2)]">Belum ada reservasi untuk {dayLabel(day)}</p>
        ) : (
          <table className="w-full text-sm">
            <thead className="text-left text-xs text-[var(--text2)]">
              <tr>
                {['Waktu', 'Pelanggan', 'Tamu', 'Meja', 'Status', 'Aksi'].map((h) => (
                  <th key={h} className="px-2 py-2">
                    {h}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {list.map((r) => {
                const can = offers(r);
                return (
                  <tr key={r.id} data-testid={`reservation-${r.id}`} className="border-t border-[var(--border)]">
                    <td className="px-2 py-2">
                      <p className="font-semibold">
                        {hhmm(r.reservation_time)}
                        {r.end_time ? ` - ${hhmm(r.end_time)}` : ''}
                      </p>
                      <p className="text-xs text-[var(--text3)]">
                        {r.duration_minutes ?? 90}m · blokir {blockingOf(r)}m
                      </p>
                    </td>
                    <td className="px-2 py-2">
                      <p className="font-semibold">{r.customer_name}</p>
                      {r.customer_phone && <p className="text-xs text-[var(--text2)]">{r.customer_phone}</p>}
                      {r.special_request && <p className="text-xs text-[var(--text2)]">📝 {r.special_request}</p>}
                    </td>
                    <td className="px-2 py-2">{r.party_size}</td>
                    <td className="px-2 py-2">{r.table_number ? `Meja ${r.table_number}` : '—'}</td>
                    <td className="px-2 py-2">
                      <StatusPill status={r.status} />
                    </td>
                    <td className="px-2 py-2">
                      <div className="flex flex-wrap gap-1">
                        {rowActions(r, actions).map((a) => (
                          <button
                            key={a.title}
                            type="button"
                            title={a.title}
                            className={`${rowButton} ${a.look}`}
                            onClick={() => a.run(r)}
                          >
                            {a.label}
                          </button>
                        ))}
                        {can.reminded && <span className={`${rowButton} text-green-700`}>✓WA</span>}
                        <button
                          type="button"
                          title="Edit"
                          aria-label="Edit"
                          className={rowButton}
                          onClick={() => setEditing(r)}
                        >
                          <Pencil size={14} />
                        </button>
                        <button
                          type="button"
                          title="Detail"
                          aria-label="Detail"
                          className={rowButton}
                          onClick={() => setDetail(r)}
                        >
                          <Eye size={14} />
                        </button>
                      </div>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        )}
      </div>
      {detail && (
        <DetailDialog
          reservation={detail}
          onClose={() => setDetail(null)}
          actions={{
            confirm: fromDetail(actions.confirm),
            seat: fromDetail(actions.seat),
            complete: fromDetail(actions.complete),
            remind: fromDetail(actions.remind),
            cancel: fromDetail(actions.cancel),
            noShow: fromDetail(actions.noShow),
          }}
        />
      )}
      {cancelling && (
        <CancelDialog
          onClose={() => setCancelling(null)}
          onConfirm={async (reason) => {
            if (await run(() => cancelReservation(cancelling.id, reason || 'Dibatalkan'), 'Dibatalkan'))
              setCancelling(null);
          }}
        />
      )}
      {absent && (
        <NoShowDialog
          onClose={() => setAbsent(null)}
          onConfirm={async () => {
            if (await run(() => markNoShow(absent.id), 'Ditandai no-show')) setAbsent(null);
          }}
        />
      )}
      {editing && outletId && (
        <ReservationFormDialog
          outletId={outletId}
          reservation={editing === 'new' ? null : editing}
          tables={tables}
          today={today}
          onClose={() => setEditing(null)}
          onSaved={() => {
            setEditing(null);
            void load();
          }}
        />
      )}
    </div>
  );
}
