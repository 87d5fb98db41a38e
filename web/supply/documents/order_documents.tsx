// The printable order letter and receiving note. Every text of the order, its lines and the
// store goes in as React text, so markup in a name prints as it was typed.
import type { ReactNode } from 'react';
import { type PurchaseOrder, rupiah, statusOf, type StoreIdentity } from '../purchase-orders/po_types';
import { storeName } from './messages';
import { showPrintOverlay } from './print_overlay';

const DARK = '#1a1a1a';
const GREEN = '#16a34a';
const ORANGE = '#ea580c';

export const PRODUCT_WEBSITE = __PRODUCT_WEBSITE__;

export function footerText(store: StoreIdentity): string {
  return `Dokumen ini dibuat otomatis oleh ${storeName(store)} — ${PRODUCT_WEBSITE}`;
}

/** The received quantity's colour: green once it reaches the ordered one, else orange. */
export function receivedColour(received: number, ordered: number): string {
  return received >= ordered ? GREEN : ORANGE;
}

function Frame({ children }: { children: ReactNode }) {
  return (
    <div
      data-document
      style={{
        maxWidth: 650,
        margin: '32px auto',
        fontFamily: 'Inter, Arial, sans-serif',
        fontSize: 12,
        color: DARK,
      }}
    >
      {children}
    </div>
  );
}

function Header({
  kind,
  store,
  number,
  date,
  rule,
}: {
  kind: string;
  store: StoreIdentity;
  number: string;
  date: string;
  rule: string;
}) {
  return (
    <div
      style={{
        display: 'flex',
        justifyContent: 'space-between',
        borderBottom: `3px solid ${rule}`,
        paddingBottom: 12,
        marginBottom: 16,
      }}
    >
      <div>
        <div style={{ fontSize: 10, letterSpacing: 2, color: '#6b7280' }}>{kind}</div>
        <div style={{ fontSize: 18, fontWeight: 700 }}>{storeName(store)}</div>
        {store.store_address && <div style={{ color: '#4b5563' }}>{store.store_address}</div>}
        {store.store_phone && <div style={{ color: '#4b5563' }}>{store.store_phone}</div>}
      </div>
      <div style={{ textAlign: 'right' }}>
        <div style={{ fontSize: 20, fontFamily: 'monospace', fontWeight: 700 }}>{number}</div>
        <div style={{ color: '#4b5563' }}>Tanggal: {date}</div>
      </div>
    </div>
  );
}

function Panel({ fill, rows }: { fill: string; rows: [string, ReactNode][] }) {
  return (
    <div
      style={{
        display: 'grid',
        gridTemplateColumns: '1fr 1fr',
        gap: 8,
        background: fill,
        borderRadius: 8,
        padding: 12,
        marginBottom: 16,
      }}
    >
      {rows.map(([caption, value]) => (
        <div key={caption}>
          <div style={{ fontSize: 10, color: '#6b7280' }}>{caption}</div>
          <div style={{ fontWeight: 600 }}>{value}</div>
        </div>
      ))}
    </div>
  );
}

const cell = { padding: '6px 8px', borderBottom: '1px solid #e5e7eb' } as const;

function Table({ head, rule, rows }: { head: string[]; rule: string; rows: ReactNode[][] }) {
  return (
    <table style={{ width: '100%', borderCollapse: 'collapse', marginBottom: 12 }}>
      <thead>
        <tr style={{ background: rule, color: '#fff' }}>
          {head.map((h, i) => (
            <th key={h} style={{ ...cell, textAlign: i === 0 ? 'center' : i >= 2 ? 'right' : 'left' }}>
              {h}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {rows.map((r, i) => (
          <tr key={i}>
            {r.map((c, j) => (
              <td key={j} style={{ ...cell, textAlign: j === 0 ? 'center' : j >= 2 ? 'right' : 'left' }}>
                {c}
              </td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function Total({ label, amount, rule }: { label: string; amount: number; rule: string }) {
  return (
    <div
      style={{
        display: 'flex',
        justifyContent: 'flex-end',
        gap: 24,
        borderTop: `3px solid ${rule}`,
        paddingTop: 8,
        fontSize: 14,
        fontWeight: 700,
      }}
    >
      <span>{label}</span>
      <span>{rupiah(amount)}</span>
    </div>
  );
}

function Signatures({ captions }: { captions: string[] }) {
  return (
    <div style={{ display: 'flex', gap: 24, marginTop: 48 }}>
      {captions.map((c) => (
        <div key={c} style={{ flex: 1, textAlign: 'center' }}>
          <div style={{ height: 64, borderBottom: '1px solid #9ca3af' }} />
          <div style={{ marginTop: 4, color: '#6b7280' }}>{c}</div>
        </div>
      ))}
    </div>
  );
}

function Footer({ store }: { store: StoreIdentity }) {
  return <p style={{ marginTop: 32, fontSize: 10, color: '#9ca3af', textAlign: 'center' }}>{footerText(store)}</p>;
}

export function OrderDocument({ order, store }: { order: PurchaseOrder; store: StoreIdentity }) {
  const panel: [string, ReactNode][] = [
    ['Supplier', order.supplier_name || '-'],
    ['Status', statusOf(order.status).label],
  ];
  if (order.expected_date) panel.push(['Tanggal Diharapkan', order.expected_date]);
  if (order.created_by_name) panel.push(['Dibuat Oleh', order.created_by_name]);
  return (
    <Frame>
      <Header kind="PURCHASE ORDER" store={store} number={order.po_number} date={order.order_date ?? ''} rule={DARK} />
      <Panel fill="#f3f4f6" rows={panel} />
      {order.notes && (
        <div style={{ borderLeft: '4px solid #f59e0b', background: '#fffbeb', padding: 8, marginBottom: 16 }}>
          📝 {order.notes}
        </div>
      )}
      <Table
        head={['#', 'Bahan', 'Qty', 'Harga/Unit', 'Total']}
        rule={DARK}
        rows={(order.items ?? []).map((it, i) => [
          i + 1,
          it.ingredient_name || '-',
          `${it.quantity} ${it.unit ?? ''}`,
          rupiah(it.unit_cost),
          <b key="t">{rupiah(it.total)}</b>,
        ])}
      />
      <Total label="TOTAL" amount={order.total} rule={DARK} />
      <Signatures captions={['Dibuat oleh', 'Disetujui oleh', 'Supplier']} />
      <Footer store={store} />
    </Frame>
  );
}

/** The receiving note's day: the order's received date, else today in the default Indonesian form. */
export function receiptDocumentDay(order: PurchaseOrder, now: Date = new Date()): string {
  return order.received_date || now.toLocaleDateString('id-ID');
}

export function ReceiptDocument({ order, store }: { order: PurchaseOrder; store: StoreIdentity }) {
  const day = receiptDocumentDay(order);
  return (
    <Frame>
      <Header kind="BUKTI TERIMA BARANG" store={store} number={order.po_number} date={day} rule={GREEN} />
      <Panel
        fill="#f0fdf4"
        rows={[
          ['Supplier', order.supplier_name || '-'],
          ['Tanggal Terima', day],
          ['No. PO', order.po_number],
          ['Status', <span style={{ color: GREEN }}>Diterima</span>],
        ]}
      />
      <Table
        head={['#', 'Bahan', 'Dipesan', 'Diterima']}
        rule={GREEN}
        rows={(order.items ?? []).map((it, i) => {
          const received = Number(it.received_qty ?? 0);
          return [
            i + 1,
            it.ingredient_name || '-',
            `${it.quantity} ${it.unit ?? ''}`,
            <b key="r" data-received style={{ color: receivedColour(received, it.quantity) }}>
              {`${received} ${it.unit ?? ''}`}
            </b>,
          ];
        })}
      />
      <Total label="TOTAL PO" amount={order.total} rule={GREEN} />
      <Signatures captions={['Pengirim / Supplier', 'Penerima', 'Mengetahui']} />
      <Footer store={store} />
    </Frame>
  );
}

export function printPurchaseOrder(order: PurchaseOrder, store: StoreIdentity): void {
  showPrintOverlay(<OrderDocument order={order} store={store} />);
}

export function printGoodsReceipt(order: PurchaseOrder, store: StoreIdentity): void {
  showPrintOverlay(<ReceiptDocument order={order} store={store} />);
}
