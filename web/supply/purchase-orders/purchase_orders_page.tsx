// The screen "purchaseOrders": the outlet's purchase orders, one open beside the list, through
// approval, ordering and receiving, with their documents and the hand-over to payment.
import { FileText, Plus, Search } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useAuthStore } from '../../cloud/auth_store';
import { useScreenParamsStore } from '../../shared/screen_params_store';
import { useScreenStore } from '../../shared/screen_store';
import { type ExcelRecord, exportPurchaseOrdersXlsx } from '../../shared/excel';
import { HelpPopover } from '../../ui/help_popover';
import { PageHeader } from '../../ui/page_header';
import { buildOrderMessage, buildReceiptMessage, type ReceivedLine, sendSupplierWhatsApp } from '../documents/messages';
import { exportWithNotice, notify, notifyFailure } from '../documents/notice';
import { printGoodsReceipt, printPurchaseOrder } from '../documents/order_documents';
import { downloadPurchaseOrderPdf } from '../documents/order_pdf';
import { firstMaterials, type Ingredient, type NamedRecord, supplierNames } from '../ingredients/ingredients_api';
import {
  approveOrder,
  cancelOrder,
  deleteOrder,
  type DeliveredLine,
  getOrder,
  listOrders,
  placeOrder,
  receiveOrder,
  removeLine,
  storeIdentity,
  supplierPhone,
} from './po_api';
import { type DetailActions, OrderDetail, Pill } from './po_detail';
import { AddLineDialog, CreateOrderDialog } from './po_forms';
import { ApproveDialog, type OrderChoice, OrderDialog, ReceivedDialog, ReceiveDialog } from './po_steps';
import { PO_STATUSES, type PurchaseOrder, statusOf, type StoreIdentity } from './po_types';

const PER_PAGE = 20;
const headerButton =
  'inline-flex items-center gap-1 rounded-lg px-3 py-2 text-sm font-semibold disabled:cursor-not-allowed disabled:opacity-50';

type Dialog =
  | { kind: 'create' }
  | { kind: 'line' }
  | { kind: 'approve' }
  | { kind: 'order' }
  | { kind: 'receive' }
  | { kind: 'received'; lines: ReceivedLine[] }
  | null;

export function PurchaseOrdersPage() {
  const outletId = useAuthStore((s) => s.outletId);
  const [rows, setRows] = useState<PurchaseOrder[]>([]);
  const [total, setTotal] = useState(0);
  const [page, setPage] = useState(1);
  const [search, setSearch] = useState('');
  const [status, setStatus] = useState('');
  const [loading, setLoading] = useState(false);
  const [chosen, setChosen] = useState<PurchaseOrder | null>(null);
  const [phone, setPhone] = useState('');
  const [suppliers, setSuppliers] = useState<NamedRecord[]>([]);
  const [materials, setMaterials] = useState<Ingredient[]>([]);
  const [store, setStore] = useState<StoreIdentity>({});
  const [dialog, setDialog] = useState<Dialog>(null);
  const generation = useRef(0);

  const load = useCallback(async () => {
    const asked = ++generation.current;
    setLoading(true);
    try {
      const list = await listOrders(page, search, status);
      if (asked !== generation.current) return;
      setRows(list.data);
      setTotal(list.total);
    } catch {
      // The list keeps its rows.
    } finally {
      if (asked === generation.current) setLoading(false);
    }
  }, [page, search, status]);

  useEffect(() => {
    void load();
  }, [load, outletId]);

  useEffect(() => {
    let live = true;
    void supplierNames()
      .then((s) => live && setSuppliers(s))
      .catch(() => undefined);
    void firstMaterials()
      .then((m) => live && setMaterials(m))
      .catch(() => undefined);
    void storeIdentity().then((s) => live && setStore(s));
    return () => {
      live = false;
    };
  }, [outletId]);

  const open = useCallback(async (id: string) => {
    let order: PurchaseOrder;
    try {
      order = await getOrder(id);
    } catch {
      return;
    }
    setChosen(order);
    setPhone('');
    if (order.supplier_id)
      void supplierPhone(order.supplier_id)
        .then(setPhone)
        .catch(() => undefined);
    return order;
  }, []);

  const reload = async () => {
    const again = chosen ? await open(chosen.id) : undefined;
    await load();
    return again;
  };

  /** One write with its notice, then the order and the list again. */
  const step = async (write: () => Promise<unknown>, done: string) => {
    try {
      await write();
      notify(done);
    } catch (e) {
      notifyFailure(e);
    }
    await reload();
  };

  const chooseOrdering = async (order: PurchaseOrder, choice: OrderChoice) => {
    setDialog(null);
    // A failed /order still sends, prints or marks as chosen.
    try {
      await placeOrder(order.id);
      notify('PO dipesan');
    } catch (e) {
      notifyFailure(e);
    }
    if (choice === 'whatsapp') await sendSupplierWhatsApp(phone, buildOrderMessage(order, store), notify);
    else if (choice === 'print') printPurchaseOrder(order, store);
    await reload();
  };

  const receive = async (order: PurchaseOrder, lines: DeliveredLine[]) => {
    try {
      await receiveOrder(order.id, lines);
    } catch (e) {
      notifyFailure(e);
      return;
    }
    notify('Barang diterima & stok diperbarui');
    await reload();
    setDialog({
      kind: 'received',
      lines: lines.map((l) => ({ item_id: l.item_id, received_qty: l.received_qty })),
    });
  };

  const actions = (order: PurchaseOrder): DetailActions => ({
    addLine: () => setDialog({ kind: 'line' }),
    removeLine: (itemId) =>
      void removeLine(order.id, itemId)
        .then(() => notify('Item dihapus'))
        .then(reload)
        .catch(() => undefined),
    approve: () => setDialog({ kind: 'approve' }),
    order: () => setDialog({ kind: 'order' }),
    cancel: () => void step(() => cancelOrder(order.id), 'PO dibatalkan'),
    remove: () =>
      void deleteOrder(order.id)
        .then(() => {
          notify('PO dihapus');
          setChosen(null);
          return load();
        })
        .catch(notifyFailure),
    receive: () => setDialog({ kind: 'receive' }),
    printReceipt: () => printGoodsReceipt(order, store),
    whatsAppReceipt: () => void sendSupplierWhatsApp(phone, buildReceiptMessage(order, null, store), notify),
    printOrder: () => printPurchaseOrder(order, store),
    downloadPdf: () => void downloadPurchaseOrderPdf(order, store).catch(notifyFailure),
    pay: () => {
      useScreenParamsStore.getState().setParams({
        autoPayPO: true,
        po_id: order.id,
        po_number: order.po_number,
        supplier_name: order.supplier_name ?? '',
        total: order.total,
      });
      useScreenStore.getState().setScreen('cashTransactions');
    },
  });

  const exportRows = () => exportWithNotice(() => exportPurchaseOrdersXlsx(rows as unknown as ExcelRecord[]));

  const pages = Math.max(1, Math.ceil(total / PER_PAGE));
  return (
    <div className="flex min-h-full flex-col" data-screen="purchaseOrders">
      <PageHeader
        icon={<FileText size={20} />}
        title={
          <span className="inline-flex items-center gap-1">
            Purchase Order
            <HelpPopover title="Purchase Order">
              Pesanan bahan baku ke supplier: dibuat sebagai draft, disetujui dengan PIN Owner / Manager, dipesan, lalu
              diterima sekali atau beberapa kali. Stok bahan baku naik saat barang diterima.
            </HelpPopover>
          </span>
        }
        subtitle={`${total} PO`}
        actions={
          <div className="flex gap-2">
            <button
              type="button"
              className={`${headerButton} border border-[var(--border-default)]`}
              disabled={rows.length === 0}
              onClick={() => void exportRows()}
            >
              Ekspor Excel
            </button>
            <button
              type="button"
              className={`${headerButton} bg-[var(--accent)] text-white`}
              onClick={() => setDialog({ kind: 'create' })}
            >
              <Plus size={16} /> Buat PO
            </button>
          </div>
        }
      />
      <div className="grid flex-1 gap-4 p-6 lg:grid-cols-[minmax(0,3fr)_minmax(0,2fr)]">
        <section className="min-w-0">
          <div className="mb-3 flex flex-wrap gap-2">
            <label className="flex flex-1 items-center gap-2 rounded-lg border border-[var(--border-default)] px-2 py-1.5">
              <Search size={16} className="text-[var(--text3)]" />
              <input
                aria-label="Cari PO"
                placeholder="Cari PO..."
                value={search}
                onChange={(e) => {
                  setSearch(e.target.value);
                  setPage(1);
                }}
                className="w-full bg-transparent text-sm outline-none"
              />
            </label>
            <select
              aria-label="Status"
              value={status}
              onChange={(e) => {
                setStatus(e.target.value);
                setPage(1);
              }}
              className="rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-2 py-1.5 text-sm"
            >
              <option value="">Semua Status</option>
              {PO_STATUSES.map((s) => (
                <option key={s.status} value={s.status}>
                  {s.label}
                </option>
              ))}
            </select>
          </div>
          {loading && rows.length === 0 ? (
            <p className="text-sm text-[var(--text2)]">Memuat...</p>
          ) : rows.length === 0 ? (
            <p className="py-16 text-center text-[var(--text2)]">Belum ada PO</p>
          ) : (
            <table className="w-full text-sm">
              <thead className="text-left text-xs text-[var(--text2)]">
                <tr>
                  {['No. PO', 'Supplier', 'Tanggal', 'Status', 'Total'].map((h) => (
                    <th key={h} className={`px-2 py-2 ${h === 'Total' ? 'text-right' : ''}`}>
                      {h}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {rows.map((o) => {
                  const s = statusOf(o.status);
                  return (
                    <tr
                      key={o.id}
                      data-testid={`po-row-${o.id}`}
                      onClick={() => void open(o.id)}
                      className={`cursor-pointer border-t border-[var(--border)] hover:bg-[var(--surface2)] ${
                        chosen?.id === o.id ? 'bg-[var(--surface2)]' : ''
                      }`}
                    >
                      <td className="px-2 py-2 font-mono text-xs">{o.po_number}</td>
                      <td className="px-2 py-2">{o.supplier_name}</td>
                      <td className="px-2 py-2">{o.order_date}</td>
                      <td className="px-2 py-2">
                        <Pill tone={s.tone}>{s.label}</Pill>
                      </td>
                      <td className="px-2 py-2 text-right">{`Rp${Number(o.total ?? 0).toLocaleString('id-ID')}`}</td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
          )}
          {pages > 1 && (
            <div className="mt-3 flex items-center justify-end gap-2 text-sm">
              {page > 1 && (
                <button type="button" className="rounded px-2 py-1" onClick={() => setPage(page - 1)}>
                  Prev
                </button>
              )}
              <span>{`Hal ${page}/${pages}`}</span>
              {page < pages && (
                <button type="button" className="rounded px-2 py-1" onClick={() => setPage(page + 1)}>
                  Next
                </button>
              )}
            </div>
          )}
        </section>
        <aside className="min-w-0 rounded-2xl border border-[var(--border)] p-4">
          {chosen ? (
            <OrderDetail order={chosen} actions={actions(chosen)} />
          ) : (
            <p className="py-16 text-center text-sm text-[var(--text2)]">Pilih PO untuk melihat detail</p>
          )}
        </aside>
      </div>
      {dialog?.kind === 'create' && (
        <CreateOrderDialog
          suppliers={suppliers}
          onClose={() => setDialog(null)}
          onCreated={(made) => {
            setDialog(null);
            void load();
            void open(made.id);
          }}
        />
      )}
      {dialog?.kind === 'line' && chosen && (
        <AddLineDialog
          order={chosen}
          materials={materials}
          onClose={() => setDialog(null)}
          onAdded={() => {
            setDialog(null);
            void reload();
          }}
        />
      )}
      {dialog?.kind === 'approve' && chosen && (
        <ApproveDialog
          onClose={() => setDialog(null)}
          onVerified={() => {
            setDialog(null);
            void step(() => approveOrder(chosen.id), 'PO disetujui');
          }}
        />
      )}
      {dialog?.kind === 'order' && chosen && (
        <OrderDialog
          order={chosen}
          phone={phone}
          onClose={() => setDialog(null)}
          onChoose={(choice) => void chooseOrdering(chosen, choice)}
        />
      )}
      {dialog?.kind === 'receive' && chosen && (
        <ReceiveDialog order={chosen} onClose={() => setDialog(null)} onReceive={(lines) => receive(chosen, lines)} />
      )}
      {dialog?.kind === 'received' && chosen && (
        <ReceivedDialog
          order={chosen}
          received={dialog.lines}
          onClose={() => setDialog(null)}
          onPrint={() => printGoodsReceipt(chosen, store)}
          onWhatsApp={() => void sendSupplierWhatsApp(phone, buildReceiptMessage(chosen, dialog.lines, store), notify)}
        />
      )}
    </div>
  );
}
