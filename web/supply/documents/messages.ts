// The WhatsApp texts a supplier gets for an order and for its receipt, and how they are sent:
// through the cloud service's sender, or, while the business has none, WhatsApp's own
// click-to-chat link in the user's browser.
import { api } from '../../cloud/api';
import { errorText } from '../../cloud/api_errors';
import { openExternal } from '../../ui/open_external';
import { type PurchaseOrder, rupiah, type StoreIdentity } from '../purchase-orders/po_types';

/** Shows one of the page's notices. */
export type Notify = (text: string) => void;

/** A line just received, as typed in the receiving dialog. */
export interface ReceivedLine {
  item_id: string;
  received_qty: string | number;
}

export const storeName = (store: StoreIdentity) => store.store_name?.trim() || 'Quilby';

function joined(lines: (string | null | undefined | false)[]): string {
  return lines.filter((l): l is string => typeof l === 'string' && l !== '').join('\n');
}

const greeting = (order: PurchaseOrder) => `Yth. *${order.supplier_name || '-'}*,`;

export function buildOrderMessage(order: PurchaseOrder, store: StoreIdentity): string {
  const name = storeName(store);
  return joined([
    greeting(order),
    `Bersama ini kami kirimkan Purchase Order dari *${name}*:`,
    '📋 *PURCHASE ORDER*',
    `No. PO: ${order.po_number}`,
    `Tanggal: ${order.order_date ?? ''}`,
    order.expected_date && `Diharapkan: ${order.expected_date}`,
    '*Detail Pesanan:*',
    ...(order.items ?? []).map(
      (it, i) =>
        `  ${i + 1}. ${it.ingredient_name || '-'} — ${it.quantity} ${it.unit ?? ''} × ${rupiah(it.unit_cost)} = *${rupiah(it.total)}*`,
    ),
    `*Total: ${rupiah(order.total)}*`,
    // The one blank line of the text stands before the notes.
    order.notes && `\n📝 Catatan: ${order.notes}`,
    'Mohon konfirmasi ketersediaan barang dan estimasi pengiriman.',
    'Terima kasih atas kerjasamanya.',
    'Hormat kami,',
    `*${name}*`,
    store.store_phone && `📞 ${store.store_phone}`,
  ]);
}

const LONG_DATE: Intl.DateTimeFormatOptions = { day: '2-digit', month: 'long', year: 'numeric', timeZone: 'UTC' };

/** The receipt's day: the order's received date when it has one, else today (UTC), e.g. "01 Maret 2029". */
export function receiptDay(order: PurchaseOrder, now: Date = new Date()): string {
  const day = /^\d{4}-\d{2}-\d{2}/.exec(order.received_date ?? '')?.[0];
  const date = day ? new Date(`${day}T00:00:00Z`) : now;
  return date.toLocaleDateString('id-ID', LONG_DATE);
}

export function buildReceiptMessage(
  order: PurchaseOrder,
  received: readonly ReceivedLine[] | null,
  store: StoreIdentity,
  now: Date = new Date(),
): string {
  const typed = new Map((received ?? []).map((r) => [r.item_id, r.received_qty]));
  return joined([
    greeting(order),
    'Kami informasikan bahwa barang untuk Purchase Order berikut telah kami terima:',
    '✅ *BUKTI TERIMA BARANG*',
    `No. PO: ${order.po_number}`,
    `Tanggal Terima: ${receiptDay(order, now)}`,
    '*Barang Diterima:*',
    ...(order.items ?? []).map((it, i) => {
      const qty = typed.has(it.id) ? typed.get(it.id) : (it.received_qty ?? 0);
      return `  ${i + 1}. ${it.ingredient_name || '-'} — Diterima: *${qty} ${it.unit ?? ''}* (dipesan: ${it.quantity})`;
    }),
    `*Total PO: ${rupiah(order.total)}*`,
    'Terima kasih atas pengiriman yang tepat waktu.',
    'Hormat kami,',
    `*${storeName(store)}*`,
  ]);
}

/** Digits only, with a leading 0 read as Indonesia's 62. */
export function normalisePhone(phone: string | null | undefined): string {
  const digits = (phone ?? '').replace(/\D/g, '');
  return digits.startsWith('0') ? `62${digits.slice(1)}` : digits;
}

export function clickToChatLink(phone: string, message: string): string {
  return `https://wa.me/${phone}?text=${encodeURIComponent(message)}`;
}

export async function sendSupplierWhatsApp(
  supplierPhone: string | null | undefined,
  message: string,
  notify: Notify,
): Promise<void> {
  const phone = normalisePhone(supplierPhone);
  if (!phone) {
    notify('Nomor telepon supplier tidak tersedia');
    return;
  }
  notify('Mengirim pesan WhatsApp...');
  try {
    await api.post('/whatsapp/send-document', { phone, message, file: '', filename: '' });
    notify(`✅ Pesan WhatsApp terkirim ke ${phone}`);
  } catch (e) {
    const text = errorText(e, e instanceof Error ? e.message : String(e));
    if (!text.includes('belum diaktifkan')) {
      notify(`Gagal kirim WA: ${text}`);
      return;
    }
    const link = clickToChatLink(phone, message);
    await openExternal(link);
    notify(`WhatsApp bot belum aktif — dibuka via ${new URL(link).host}`);
  }
}
