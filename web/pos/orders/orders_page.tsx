// The screen "orders": the outlet's transaction history, kitchen orders to continue, and held
// split bills to finish.
import { useCallback, useEffect, useMemo, useState } from 'react';
import toast from 'react-hot-toast';
import { useAuthStore } from '../../cloud/auth_store';
import { useScreenStore } from '../../shared/screen_store';
import { openConfirmModal } from '../../ui/confirm_modal';
import { formatCurrency } from '../../ui/money_format';
import { saveCsvFileWithToast } from '../../shared/files/save_csv_file';
import { PageHeader } from '../../ui/page_header';
import { serverError } from '../api_errors';
import { foodServiceOn } from '../cart/fnb';
import {
  heldSplitBillProgress,
  type HeldSplitBill,
  listHeldSplitBills,
  removeHeldSplitBill,
} from '../split/held_bills';
import { loadHeldBill, loadOrderForEdit, loadOrderForPayment } from './load_order';
import { getOrder, kitchenStatuses, listOrders, type OrderPage, type OrderRow, voidThreshold } from './orders_api';
import { OrderDetailDialog } from './order_detail_dialog';
import { ordersCsv } from './orders_csv';
import {
  parseOnlineNotes,
  PLATFORMS,
  platformOf,
  shortTime,
  sourceLabel,
  statusBadge,
  statusFilters,
} from './order_labels';

const KITCHEN_POLL_MS = 10_000;

export function OrdersPage() {
  const user = useAuthStore((s) => s.user);
  const outletId = useAuthStore((s) => s.outletId);
  const setScreen = useScreenStore((s) => s.setScreen);
  const fnb = foodServiceOn(user);
  const [page, setPage] = useState(1);
  const [status, setStatus] = useState('');
  const [search, setSearch] = useState('');
  const [list, setList] = useState<OrderPage | null>(null);
  const [loading, setLoading] = useState(true);
  const [kitchen, setKitchen] = useState<Record<string, string>>({});
  const [threshold, setThreshold] = useState(0);
  const [held, setHeld] = useState<HeldSplitBill[]>([]);
  const [showHeld, setShowHeld] = useState(false);
  const [detail, setDetail] = useState<OrderRow | null>(null);
  const [serial, setSerial] = useState(0);

  const reload = () => setSerial((n) => n + 1);

  useEffect(() => {
    let live = true;
    setLoading(true);
    listOrders(page, status, search)
      .then((p) => live && setList(p))
      .catch((e: unknown) => live && toast.error(serverError(e) ?? 'Gagal memuat transaksi'))
      .finally(() => live && setLoading(false));
    setHeld(listHeldSplitBills(outletId));
    return () => {
      live = false;
    };
  }, [page, status, search, outletId, serial]);

  useEffect(() => setPage(1), [search, outletId]);
  useEffect(() => void voidThreshold().then(setThreshold), []);
  useEffect(() => {
    const read = () =>
      void kitchenStatuses(outletId)
        .then(setKitchen)
        .catch(() => undefined);
    read();
    const timer = setInterval(read, KITCHEN_POLL_MS);
    return () => clearInterval(timer);
  }, [outletId]);

  const heldById = useMemo(() => new Map(held.map((b) => [b.txnId, heldSplitBillProgress(b)])), [held]);
  const rows = list?.data ?? [];
  const pendingHere = rows.filter((r) => r.status === 'pending').length;

  const pay = useCallback(
    async (id: string) => {
      try {
        loadOrderForPayment(await getOrder(id));
        setScreen('pos');
      } catch {
        toast.error('Gagal memuat pesanan');
      }
    },
    [setScreen],
  );
  const edit = (txn: OrderRow) => {
    loadOrderForEdit(txn);
    setScreen('pos');
    toast.success(`Edit pesanan — Meja ${txn.table_number || txn.transaction_number || ''}`);
  };
  const resume = (bill: HeldSplitBill) => {
    loadHeldBill(bill);
    setScreen('pos');
    toast.success(`Lanjutkan pembayaran ${bill.txnNumber ?? bill.txnId.slice(0, 8)}`);
  };
  const dropHeld = async (bill: HeldSplitBill) => {
    const number = bill.txnNumber ?? `Txn ${bill.txnId.slice(0, 8)}`;
    const ok = await openConfirmModal({
      title: `Hapus sesi pembayaran tertahan ${number}?`,
      message: 'Transaksi tetap ada di sistem (tidak di-void). Hanya sesi split-nya yang dihapus.',
      confirmText: 'Ya, hapus sesi',
      tone: 'danger',
    });
    if (!ok) return;
    removeHeldSplitBill(bill.txnId);
    setHeld(listHeldSplitBills(outletId));
    toast.success('Sesi dihapus');
  };
  const openDetail = async (id: string) => {
    try {
      setDetail(await getOrder(id));
    } catch (e) {
      toast.error(serverError(e) ?? 'Gagal memuat transaksi');
    }
  };

  const subtitle = `${list?.total ?? 0} transaksi · ${pendingHere} ${fnb ? 'di dapur' : 'tertunda'} · ${held.length} split belum lunas`;

  return (
    <div className="flex min-h-full flex-col" data-screen="orders">
      <PageHeader title={fnb ? 'Riwayat Order' : 'Riwayat Transaksi'} subtitle={subtitle} />
      <div className="space-y-3 p-4">
        {held.length > 0 && (
          <section
            className="rounded-xl border border-amber-300 bg-amber-50 p-3 text-sm text-amber-900"
            data-testid="held-banner"
          >
            <div className="flex justify-between">
              <b>{held.length} Pembayaran Tertahan</b>
              <button type="button" onClick={() => setShowHeld((v) => !v)}>
                {showHeld ? 'Sembunyikan ↑' : 'Lihat semua ↓'}
              </button>
            </div>
            {showHeld &&
              held.map((b) => {
                const p = heldSplitBillProgress(b);
                return (
                  <div key={b.txnId} className="mt-2 rounded-lg bg-white p-2">
                    <p className="font-semibold">
                      {b.txnNumber ?? `Txn ${b.txnId.slice(0, 8)}`} {b.tableNumber && `· Meja ${b.tableNumber}`}{' '}
                      {b.customerName && `· ${b.customerName}`}
                    </p>
                    <p>
                      {p.paidCount}/{p.count} split lunas · {formatCurrency(p.paidAmount)} dibayar ·{' '}
                      {formatCurrency(p.remaining)} sisa · {shortTime(b.updatedAt)}
                    </p>
                    <div className="my-1 h-1.5 rounded bg-amber-200">
                      <div className="h-full rounded bg-amber-600" style={{ width: `${p.percent}%` }} />
                    </div>
                    <div className="flex gap-2">
                      <button
                        type="button"
                        onClick={() => resume(b)}
                        className="rounded bg-[var(--accent)] px-2 py-1 text-white"
                      >
                        Lanjutkan Bayar
                      </button>
                      <button
                        type="button"
                        title="Hapus sesi (tidak void txn)"
                        aria-label="Hapus sesi (tidak void txn)"
                        onClick={() => void dropHeld(b)}
                        className="rounded border px-2 py-1"
                      >
                        Hapus
                      </button>
                    </div>
                  </div>
                );
              })}
          </section>
        )}
        <div className="flex flex-wrap items-center gap-2">
          {statusFilters(fnb).map((f) => (
            <button
              key={f.id}
              type="button"
              aria-pressed={status === f.id}
              onClick={() => {
                setStatus(f.id);
                setPage(1);
              }}
              className={`rounded-full px-3 py-1 text-sm ${status === f.id ? 'bg-[var(--accent)] text-white' : 'bg-[var(--surface)]'}`}
            >
              {f.label}
            </button>
          ))}
          {rows.length > 0 && (
            <button
              type="button"
              onClick={() => {
                const csv = ordersCsv(rows, fnb);
                void saveCsvFileWithToast('transaksi.csv', csv.headers, csv.rows);
              }}
              className="rounded-full border border-[var(--border-default)] px-3 py-1 text-sm"
            >
              Export
            </button>
          )}
          <input
            value={search}
            onChange={(e) => setSearch(e.target.value)}
            placeholder={fnb ? 'Cari no. transaksi, meja...' : 'Cari no. transaksi...'}
            className="ml-auto rounded-lg border border-[var(--border-default)] bg-[var(--bg)] px-2 py-1 text-sm"
          />
        </div>
        <table className="w-full text-sm">
          <thead>
            <tr className="text-left text-xs text-[var(--text3)]">
              <th>No. Transaksi</th>
              <th>Waktu</th>
              <th>Sumber</th>
              {fnb && <th>Meja</th>}
              <th>Pelanggan</th>
              <th>Total</th>
              <th>Status</th>
              <th>Aksi</th>
            </tr>
          </thead>
          <tbody>
            {loading && !list
              ? Array.from({ length: 5 }, (_, i) => (
                  <tr key={i}>
                    <td colSpan={8} className="h-8 animate-pulse bg-[var(--surface2)]" />
                  </tr>
                ))
              : rows.map((r) => {
                  const h = heldById.get(r.id);
                  const platform = platformOf(r);
                  const online = parseOnlineNotes(r.notes);
                  return (
                    <tr key={r.id} className="border-t border-[var(--border)]" data-testid={`order-${r.id}`}>
                      <td>
                        {r.transaction_number ?? r.id.slice(0, 8)}{' '}
                        {h && <span className="rounded bg-amber-100 px-1 text-xs">Split</span>}
                      </td>
                      <td>{shortTime(r.created_at)}</td>
                      <td>
                        {platform ? (
                          <span
                            className="rounded px-1 text-xs"
                            style={{ color: PLATFORMS[platform].color, background: PLATFORMS[platform].bg }}
                          >
                            {PLATFORMS[platform].label}
                          </span>
                        ) : (
                          sourceLabel(r, fnb)
                        )}
                      </td>
                      {fnb && <td>{r.table_number ? `Meja ${r.table_number}` : '—'}</td>}
                      <td>{r.customer_name || online?.customer || '—'}</td>
                      <td>
                        {h
                          ? `${formatCurrency(h.paidAmount)} / ${formatCurrency(r.total)}`
                          : platform && online?.net
                            ? online.net
                            : formatCurrency(r.total)}
                      </td>
                      <td>{statusBadge(r, h, kitchen[r.id], fnb)}</td>
                      <td className="space-x-1">
                        {h && (
                          <button
                            type="button"
                            onClick={() => {
                              const b = held.find((x) => x.txnId === r.id);
                              if (b) resume(b);
                            }}
                            className="text-[var(--accent)]"
                          >
                            Lanjutkan
                          </button>
                        )}
                        {r.status === 'pending' && (
                          <>
                            <button type="button" onClick={() => void pay(r.id)} className="text-[var(--accent)]">
                              Bayar
                            </button>
                            <button type="button" onClick={() => edit(r)}>
                              Item
                            </button>
                          </>
                        )}
                        <button type="button" onClick={() => void openDetail(r.id)}>
                          Detail
                        </button>
                      </td>
                    </tr>
                  );
                })}
          </tbody>
        </table>
        {!loading && rows.length === 0 && <p className="py-10 text-center text-[var(--text3)]">Belum ada transaksi</p>}
        {(list?.total_pages ?? 1) > 1 && (
          <div className="flex items-center justify-center gap-2 text-sm">
            <button type="button" disabled={page <= 1} onClick={() => setPage((p) => p - 1)}>
              Prev
            </button>
            <span>
              Hal {page}/{list?.total_pages}
            </span>
            <button type="button" disabled={page >= (list?.total_pages ?? 1)} onClick={() => setPage((p) => p + 1)}>
              Next
            </button>
          </div>
        )}
      </div>
      {detail && (
        <OrderDetailDialog
          txn={detail}
          held={heldById.get(detail.id)}
          kitchen={kitchen[detail.id]}
          fnb={fnb}
          threshold={threshold}
          onClose={() => setDetail(null)}
          onChanged={() => {
            setDetail(null);
            reload();
          }}
          onPay={() => void pay(detail.id)}
          onEdit={() => edit(detail)}
          onResume={() => {
            const b = held.find((x) => x.txnId === detail.id);
            if (b) resume(b);
          }}
        />
      )}
    </div>
  );
}

export default OrdersPage;
