// The chosen order: its dates, badges, lines and the server's sums, and the buttons its status
// offers.
import { Trash2 } from 'lucide-react';
import type { ReactNode } from 'react';
import { HelpPopover } from '../../ui/help_popover';
import { offers } from './po_rules';
import { paymentOf, type PurchaseOrder, rupiah, statusOf, TONE_CLASS, type Tone } from './po_types';
import { receivedTone } from './po_rules';

export interface DetailActions {
  addLine(): void;
  removeLine(itemId: string): void;
  approve(): void;
  order(): void;
  cancel(): void;
  remove(): void;
  receive(): void;
  printReceipt(): void;
  whatsAppReceipt(): void;
  printOrder(): void;
  downloadPdf(): void;
  pay(): void;
}

export function Pill({ tone, children }: { tone: Tone; children: ReactNode }) {
  return <span className={`rounded-full px-2 py-0.5 text-xs font-semibold ${TONE_CLASS[tone]}`}>{children}</span>;
}

const RECEIVED_CLASS = { complete: 'text-green-600', partial: 'text-orange-600', none: 'text-neutral-400' } as const;

const button = 'rounded-lg border border-[var(--border-default)] px-3 py-1.5 text-sm font-semibold';
const primary = 'rounded-lg bg-[var(--accent)] px-3 py-1.5 text-sm font-semibold text-white';

export function OrderDetail({ order, actions }: { order: PurchaseOrder; actions: DetailActions }) {
  const can = offers(order);
  const status = statusOf(order.status);
  const payment = paymentOf(order.payment_status);
  const items = order.items ?? [];
  const buttons: { show: boolean; label: string; run(): void; look?: string }[] = [
    { show: can.addLines, label: 'Tambah Item', run: actions.addLine },
    { show: can.approve, label: 'Setujui', run: actions.approve, look: primary },
    { show: can.remove, label: 'Hapus', run: actions.remove },
    { show: can.order, label: 'Pesan ke Supplier', run: actions.order, look: primary },
    { show: can.cancel, label: 'Batal', run: actions.cancel },
    { show: can.receive, label: 'Terima Barang', run: actions.receive, look: primary },
    { show: can.receiptDocuments, label: 'Cetak Bukti Terima', run: actions.printReceipt },
    { show: can.receiptDocuments, label: 'WA Bukti Terima', run: actions.whatsAppReceipt },
    { show: can.orderDocuments, label: 'Cetak PO', run: actions.printOrder },
    { show: can.orderDocuments, label: 'Download', run: actions.downloadPdf },
    { show: can.pay, label: 'Bayar PO', run: actions.pay },
  ];
  return (
    <div data-testid="po-detail" data-po={order.id} className="space-y-4">
      <div className="flex flex-wrap items-start justify-between gap-2">
        <div>
          <p className="font-mono text-lg font-bold">{order.po_number}</p>
          <p className="text-sm text-[var(--text2)]">{order.supplier_name ?? '-'}</p>
        </div>
        <div className="flex items-center gap-1">
          <Pill tone={status.tone}>{status.label}</Pill>
          <Pill tone={payment.tone}>{payment.label}</Pill>
          <HelpPopover title="Status PO" align="right">
            Draft → Disetujui (PIN Owner/Manager) → Dipesan → Sebagian / Diterima. Belum Bayar berarti PO tercatat
            sebagai utang dagang; &quot;Bayar PO&quot; mencatat pembayarannya.
          </HelpPopover>
        </div>
      </div>
      <dl className="grid grid-cols-2 gap-2 text-sm">
        <div>
          <dt className="text-xs text-[var(--text2)]">Tanggal</dt>
          <dd>{order.order_date}</dd>
        </div>
        {order.expected_date && (
          <div>
            <dt className="text-xs text-[var(--text2)]">Diharapkan</dt>
            <dd>{order.expected_date}</dd>
          </div>
        )}
        {order.received_date && (
          <div>
            <dt className="text-xs text-[var(--text2)]">Diterima</dt>
            <dd>{order.received_date}</dd>
          </div>
        )}
        {order.created_by_name && <div className="text-xs text-[var(--text2)]">Dibuat: {order.created_by_name}</div>}
      </dl>
      {order.notes && <p className="rounded-lg bg-amber-50 p-2 text-sm">📝 {order.notes}</p>}
      {items.length === 0 ? (
        <p className="text-sm text-[var(--text2)]">Belum ada item</p>
      ) : (
        <table className="w-full text-sm">
          <thead className="text-left text-xs text-[var(--text2)]">
            <tr>
              <th className="py-1">Bahan</th>
              <th className="py-1 text-right">Qty</th>
              <th className="py-1 text-right">
                <span className="inline-flex items-center gap-1">
                  Diterima
                  <HelpPopover title="Diterima" align="right">
                    Hijau: lengkap. Oranye: sebagian. Stok bahan baku naik saat barang diterima.
                  </HelpPopover>
                </span>
              </th>
              <th className="py-1 text-right">Total</th>
              {can.addLines && <th />}
            </tr>
          </thead>
          <tbody>
            {items.map((it) => (
              <tr key={it.id} data-testid={`po-line-${it.id}`} className="border-t border-[var(--border)]">
                <td className="py-1.5">{it.ingredient_name}</td>
                <td className="py-1.5 text-right">
                  {it.quantity} {it.unit}
                </td>
                <td className={`py-1.5 text-right font-semibold ${RECEIVED_CLASS[receivedTone(it)]}`}>
                  {Number(it.received_qty ?? 0)}
                </td>
                <td className="py-1.5 text-right">{rupiah(it.total)}</td>
                {can.addLines && (
                  <td className="py-1.5 text-right">
                    <button
                      type="button"
                      aria-label={`Hapus ${it.ingredient_name ?? 'item'}`}
                      onClick={() => actions.removeLine(it.id)}
                      className="rounded p-1 text-red-600"
                    >
                      <Trash2 size={14} />
                    </button>
                  </td>
                )}
              </tr>
            ))}
          </tbody>
        </table>
      )}
      <dl className="space-y-1 border-t border-[var(--border)] pt-2 text-sm">
        <div className="flex justify-between">
          <dt>Subtotal</dt>
          <dd>{rupiah(order.subtotal)}</dd>
        </div>
        {order.tax_amount > 0 && (
          <div className="flex justify-between">
            <dt>Pajak</dt>
            <dd>{rupiah(order.tax_amount)}</dd>
          </div>
        )}
        {order.discount_amount > 0 && (
          <div className="flex justify-between">
            <dt>Diskon</dt>
            <dd>-{rupiah(order.discount_amount)}</dd>
          </div>
        )}
        <div className="flex justify-between font-bold">
          <dt className="inline-flex items-center gap-1">
            Total
            <HelpPopover title="Total" formula="Total = Subtotal + Pajak − Diskon" />
          </dt>
          <dd data-testid="po-total">{rupiah(order.total)}</dd>
        </div>
      </dl>
      <div className="flex flex-wrap gap-2">
        {buttons
          .filter((b) => b.show)
          .map((b) => (
            <button key={b.label} type="button" className={b.look ?? button} onClick={b.run}>
              {b.label}
            </button>
          ))}
      </div>
    </div>
  );
}
