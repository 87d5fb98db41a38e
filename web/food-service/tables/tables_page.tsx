// The screen "tables": the outlet's floor plan with live statuses, the table writes (form,
// status, merge, split, transfer, delete), the guests' waiter calls, each table's QR link and
// card, and the hand-over of a table to the cashier screen.
import { useCallback, useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { ArrowRightLeft, BellRing, Combine, Plus, RefreshCw, Search, UtensilsCrossed, X } from 'lucide-react';
import { useAuthStore } from '../../cloud/auth_store';
import { serverErrorText } from '../../shared/approval/approval_api';
import { useCartStore } from '../../shared/cart_store';
import { useScreenStore } from '../../shared/screen_store';
import { openConfirmModal } from '../../ui/confirm_modal';
import { PageHeader } from '../../ui/page_header';
import { QrPanel } from './qr_panel';
import { TableCard, type TableActions } from './table_card';
import {
  CallsDialog,
  MergeDialog,
  ReservationsDialog,
  StatusPanel,
  TableFormDialog,
  TransferDialog,
} from './table_dialogs';
import { LOCATIONS, reservationsByTable, reservedCount, STATUS_LOOK, statusLabel } from './table_rules';
import {
  acknowledgeCall,
  deleteTable,
  type DiningTable,
  listTables,
  listWaiterCalls,
  mergeTables,
  type Reservation,
  saveTable,
  setTableStatus,
  splitTable,
  type TableFilters,
  type TableSummary,
  tableSummary,
  todaysReservations,
  transferTable,
  type WaiterCall,
} from './tables_api';

const REFRESH_MS = 15_000;
const LOCATION_TABS: [string, string][] = [['all', 'Semua'], ...Object.entries(LOCATIONS)];
const STATUS_CHOICES: [string, string][] = [
  ['all', 'Semua Status'],
  ['available', 'Tersedia'],
  ['occupied', 'Terisi'],
  ['reserved', 'Dipesan'],
  ['cleaning', 'Cleaning'],
];

const headerButton =
  'flex items-center gap-1.5 rounded-lg border border-[var(--border-default)] px-3 py-2 text-sm font-medium hover:bg-[var(--surface2)]';

type Dialog =
  | { kind: 'form'; table: DiningTable | null }
  | { kind: 'status'; table: DiningTable }
  | { kind: 'qr'; table: DiningTable }
  | { kind: 'reservations'; table: DiningTable }
  | { kind: 'merge' }
  | { kind: 'transfer' }
  | { kind: 'calls' };

export function TablesPage() {
  const outletId = useAuthStore((s) => s.outletId);
  const outlets = useAuthStore((s) => s.outlets);
  const outletName = outlets.find((o) => o.id === outletId)?.name ?? null;
  const [filters, setFilters] = useState<TableFilters>({ location: 'all', status: 'all', search: '' });
  const [tables, setTables] = useState<DiningTable[]>([]);
  const [summary, setSummary] = useState<TableSummary | null>(null);
  const [calls, setCalls] = useState<WaiterCall[]>([]);
  const [reservations, setReservations] = useState<Map<string, Reservation[]>>(new Map());
  const [dialog, setDialog] = useState<Dialog | null>(null);
  const filtersRef = useRef(filters);
  filtersRef.current = filters;

  const loadTables = useCallback(async () => {
    if (!outletId) return;
    try {
      const [list, counts] = await Promise.all([listTables(filtersRef.current), tableSummary()]);
      setTables(list);
      setSummary(counts);
    } catch {
      toast.error('Gagal memuat data meja');
    }
    setCalls(await listWaiterCalls());
    setReservations(reservationsByTable(await todaysReservations()));
  }, [outletId]);

  useEffect(() => {
    setTables([]);
    setSummary(null);
    setCalls([]);
    setReservations(new Map());
    void loadTables();
    const timer = setInterval(() => void loadTables(), REFRESH_MS);
    return () => clearInterval(timer);
  }, [loadTables, filters]);

  /** Runs a write; on success the toast, a reload and true, else the server's text or the fallback. */
  const write = async (run: () => Promise<unknown>, success: string, fallback: string): Promise<boolean> => {
    try {
      await run();
    } catch (e) {
      toast.error(serverErrorText(e) ?? fallback);
      return false;
    }
    toast.success(success);
    void loadTables();
    return true;
  };

  const handOver = (t: DiningTable, continueOrder: boolean) => {
    const cart = useCartStore.getState();
    cart.setOrderType('dine_in');
    cart.setTableInfo(t.id, t.table_number);
    if (continueOrder) cart.setDraftTxnId(t.current_transaction_id ?? null);
    useScreenStore.getState().setScreen('pos');
  };

  const actions: TableActions = {
    onOpenStatus: (table) => setDialog({ kind: 'status', table }),
    onOpenQr: (table) => setDialog({ kind: 'qr', table }),
    onOpenReservations: (table) => setDialog({ kind: 'reservations', table }),
    onStartOrder: (t) => handOver(t, false),
    onAddItems: (t) => handOver(t, true),
    onEdit: (table) => setDialog({ kind: 'form', table }),
    onSplit: (t) => void write(() => splitTable(t.id), 'Meja berhasil dipisah', 'Gagal split'),
    onDelete: async (t) => {
      const ok = await openConfirmModal({
        title: `Hapus meja ${t.table_number}?`,
        message: 'Meja akan dihapus permanen. Transaksi yang sudah pakai meja ini tetap ada.',
        confirmText: 'Ya, hapus',
        tone: 'danger',
      });
      if (ok) await write(() => deleteTable(t.id), 'Meja dihapus', 'Gagal menghapus');
    },
  };

  const acknowledge = async (call: WaiterCall) => {
    try {
      await acknowledgeCall(call.id);
      toast.success('Panggilan ditanggapi');
      setCalls((list) => list.filter((c) => c.id !== call.id));
    } catch (e) {
      toast.error(serverErrorText(e) ?? 'Gagal');
    }
  };

  const setFilter = (patch: Partial<TableFilters>) => setFilters((f) => ({ ...f, ...patch }));
  const close = () => setDialog(null);
  const summaryCards: [string, number, string][] = summary
    ? [
        ['Total', summary.total, 'bg-[var(--surface)]'],
        [STATUS_LOOK.available.summary, summary.available, STATUS_LOOK.available.card],
        [STATUS_LOOK.occupied.summary, summary.occupied, STATUS_LOOK.occupied.card],
        [STATUS_LOOK.reserved.summary, reservedCount(summary, reservations), STATUS_LOOK.reserved.card],
        [STATUS_LOOK.cleaning.summary, summary.cleaning, STATUS_LOOK.cleaning.card],
      ]
    : [];

  return (
    <div className="flex min-h-full flex-col" data-screen="tables">
      <PageHeader
        icon={<UtensilsCrossed size={20} />}
        title="Meja"
        subtitle="Kelola meja, status, dan penempatan tamu"
        actions={
          <>
            {calls.length > 0 && (
              <button
                type="button"
                className={`${headerButton} animate-pulse border-rose-300 bg-rose-50 text-rose-700`}
                onClick={() => setDialog({ kind: 'calls' })}
              >
                <BellRing size={16} /> {calls.length} Panggilan
              </button>
            )}
            <button type="button" aria-label="Muat ulang" className={headerButton} onClick={() => void loadTables()}>
              <RefreshCw size={16} />
            </button>
            <button type="button" className={headerButton} onClick={() => setDialog({ kind: 'transfer' })}>
              <ArrowRightLeft size={16} /> Pindah
            </button>
            <button type="button" className={headerButton} onClick={() => setDialog({ kind: 'merge' })}>
              <Combine size={16} /> Gabung
            </button>
            <button
              type="button"
              className="flex items-center gap-1.5 rounded-lg bg-[var(--accent)] px-3 py-2 text-sm font-semibold text-white"
              onClick={() => setDialog({ kind: 'form', table: null })}
            >
              <Plus size={16} /> Tambah Meja
            </button>
          </>
        }
      />
      <div className="space-y-4 p-6">
        <div className="grid grid-cols-2 gap-3 sm:grid-cols-5" data-testid="tables-summary">
          {summaryCards.map(([label, count, look]) => (
            <div key={label} className={`rounded-xl border p-3 ${look}`}>
              <p className="text-xs text-[var(--text2)]">{label}</p>
              <p className="text-2xl font-bold">{count}</p>
            </div>
          ))}
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <div className="flex gap-1" role="tablist">
            {LOCATION_TABS.map(([id, label]) => (
              <button
                key={id}
                type="button"
                role="tab"
                aria-selected={filters.location === id}
                onClick={() => setFilter({ location: id })}
                className={`rounded-lg px-3 py-1.5 text-sm ${
                  filters.location === id ? 'bg-[var(--accent)] text-white' : 'bg-[var(--surface2)] text-[var(--text2)]'
                }`}
              >
                {label}
              </button>
            ))}
          </div>
          <select
            aria-label="Status"
            value={filters.status}
            onChange={(e) => setFilter({ status: e.target.value })}
            className="rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 py-1.5 text-sm"
          >
            {STATUS_CHOICES.map(([id, label]) => (
              <option key={id} value={id}>
                {label}
              </option>
            ))}
          </select>
          <div className="relative">
            <Search size={14} className="absolute left-2 top-2.5 text-[var(--text3)]" />
            <input
              value={filters.search}
              onChange={(e) => setFilter({ search: e.target.value })}
              placeholder="Cari nomor meja..."
              className="rounded-lg border border-[var(--border-default)] bg-[var(--surface)] py-1.5 pl-7 pr-7 text-sm"
            />
            {filters.search && (
              <button
                type="button"
                aria-label="Hapus pencarian"
                onClick={() => setFilter({ search: '' })}
                className="absolute right-2 top-2 text-[var(--text3)]"
              >
                <X size={14} />
              </button>
            )}
          </div>
        </div>
        {tables.length === 0 ? (
          <div className="flex flex-col items-center gap-2 py-16 text-[var(--text2)]">
            <p>Belum ada meja</p>
            <button
              type="button"
              className="text-[var(--accent)]"
              onClick={() => setDialog({ kind: 'form', table: null })}
            >
              + Tambah meja pertama
            </button>
          </div>
        ) : (
          <div className="grid grid-cols-2 gap-4 sm:grid-cols-3 lg:grid-cols-4 xl:grid-cols-6">
            {tables.map((t) => (
              <TableCard
                key={t.id}
                table={t}
                all={tables}
                reservations={reservations.get(t.id) ?? []}
                actions={actions}
              />
            ))}
          </div>
        )}
      </div>

      {dialog?.kind === 'form' && (
        <TableFormDialog
          table={dialog.table}
          onClose={close}
          onSave={(form) =>
            write(
              () => saveTable(dialog.table?.id ?? null, form),
              dialog.table ? 'Meja berhasil diupdate' : 'Meja berhasil ditambahkan',
              'Gagal menyimpan meja',
            )
          }
        />
      )}
      {dialog?.kind === 'status' && (
        <StatusPanel
          table={dialog.table}
          onClose={close}
          onStartOrder={() => handOver(dialog.table, false)}
          onAddItems={() => handOver(dialog.table, true)}
          onSetStatus={(status) => {
            const t = dialog.table;
            void write(
              () => setTableStatus(t.id, status),
              `Meja ${t.table_number} → ${statusLabel(status)}`,
              'Gagal mengubah status',
            ).then((ok) => ok && close());
          }}
        />
      )}
      {dialog?.kind === 'qr' && (
        <QrPanel table={dialog.table} outletName={outletName} onChanged={() => void loadTables()} onClose={close} />
      )}
      {dialog?.kind === 'reservations' && (
        <ReservationsDialog
          table={dialog.table}
          reservations={reservations.get(dialog.table.id) ?? []}
          onClose={close}
        />
      )}
      {dialog?.kind === 'merge' && (
        <MergeDialog
          tables={tables}
          onClose={close}
          onMerge={(ids) => write(() => mergeTables(ids), 'Meja berhasil digabung', 'Gagal merge')}
        />
      )}
      {dialog?.kind === 'transfer' && (
        <TransferDialog
          tables={tables}
          onClose={close}
          onTransfer={(from, to) => write(() => transferTable(from, to), 'Transaksi dipindahkan', 'Gagal transfer')}
        />
      )}
      {dialog?.kind === 'calls' && (
        <CallsDialog calls={calls} onAcknowledge={(c) => void acknowledge(c)} onClose={close} />
      )}
    </div>
  );
}
